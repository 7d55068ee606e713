// The Files facet over the tray controller with a real temporary tray folder, the fake
// pasteboard, thumbnailer and revealer, and virtual time: the header, the copy mark, the row
// expansion, previews, drags out, removing, plain-text names, names that are not UTF-8, and a
// tray longer than the card, scrolled through.

#include "controllers/ShelfController.h"
#include "controllers/ShelfCopyMark.h"
#include "controls/LabelButton.h"
#include "core/FrameTicker.h"
#include "facets/FacetGeometry.h"
#include "facets/FileDragView.h"
#include "facets/FileRowContent.h"
#include "facets/FilesPopover.h"
#include "facets/FilesRow.h"
#include "facets/RowViewport.h"
#include "model/IslandMetrics.h"
#include "model/IslandModel.h"
#include "support/IslandTestServices.h"
#include "support/PixelProbe.h"
#include "support/TemporaryDataHome.h"
#include "support/TrayFixture.h"
#include "support/WheelNotches.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds one Files facet over a live shelf for each test. The members are set up in declaration
// order: the fixture first, then the shelf and tray path read from it, then the facet. Tests reach
// everything through these members rather than globals.
struct FilesHost {
    IslandModelFixture fx;
    ShelfController& shelf = fx.model.shelf();
    // Read once, at construction. A later rename of the folder on disk leaves this string naming
    // the original place, which is where the refusal test writes a plain file.
    QString tray = shelf.trayPath();
    std::unique_ptr<FilesPopover> view;

    FilesHost()
    {
        // The controller is started before the facet is made over it, so the facet is built
        // against a running shelf.
        shelf.start();
        view = std::make_unique<FilesPopover>(shelf, fx.model.expandedShelfPath, fx.scheduler, fx.fakes.pasteboard);
        // Sized before it is shown, so the first exposure already has the height the facet asks
        // for at 410 wide.
        fit();
        view->show();
        // Every mouse event here goes to the window handle, so a window that is never exposed
        // would make each later step meaningless; qFatal stops the whole run instead.
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("the facet was never shown");
    }
    // Drops the facet explicitly while the fixture it was built over (model, scheduler, fake
    // pasteboard) still exists.
    ~FilesHost() { view.reset(); }

    // Joins with a single slash: a tray at "/tmp/t/Tray" and "a.txt" give "/tmp/t/Tray/a.txt".
    QString path(const QString& name) const { return tray + QLatin1Char('/') + name; }
    // QUrl::fromLocalFile percent-encodes as needed, so "b c.txt" turns into "b%20c.txt" in the
    // encoded form the pasteboard checks compare against.
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    void add(const QString& name, const QByteArray& content = "content")
    {
        // Writes straight to disk, then reloads the shelf explicitly, so the row appears without
        // waiting on any file watching.
        TrayFixture::write(path(name), content);
        shelf.reload();
        // The facet does not resize itself here; without this the new row would have no room.
        fit();
    }
    // The island's part in this host: the width is fixed at 410 and the height is whatever
    // heightForWidth reports for it.
    void fit() { view->resize(410, view->heightForWidth(410)); }
    // Rows are looked up by full path; the result is null when no row is made for that file, which
    // is why callers check it.
    FilesRow* row(const QString& name) const { return view->row(path(name)); }
    /// Rests on the widget first, as a hand does: the row entered then grows (and the one left
    /// shrinks), and the island measures the facet again before the click lands.
    void click(QWidget* widget)
    {
        // The row is entered and the facet refitted before the click position is worked out,
        // because the target may have moved once rows grew or shrank.
        moveTo(widget);
        fit();
        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, widget->mapTo(view.get(), widget->rect().center()));
    }
    void moveTo(QWidget* widget)
    {
        // Coordinates are mapped from the nested widget into the facet, since the event goes to
        // the facet's window.
        QTest::mouseMove(view->windowHandle(), widget->mapTo(view.get(), widget->rect().center()));
    }
    /// Turns the wheel over the list, downwards for a negative `notches`, and lets the next frame
    /// come, which scrolls.
    void wheel(int notches)
    {
        // Aims 20 px above the facet's bottom so the wheel lands over the list and not the header.
        // One frame interval is then advanced, because the gathered steps only move the list on a
        // frame.
        turnWheel(view.get(), QPointF(view->width() / 2.0, view->height() - 20.0), notches);
        fx.scheduler.advance(fx.scheduler.frameTicker().frameInterval());
    }
    /// Whether the file's row is made and wholly in sight.
    bool inView(const QString& name) const
    {
        // Null or hidden means not in sight. A row clipped by the viewport has a visible region
        // smaller than its rect, so only a whole row matches.
        FilesRow* shown = row(name);
        return shown && shown->isVisible() && shown->visibleRegion().boundingRect() == shown->rect();
    }
    /// `count` files, "file 00.txt" on, in the tray's order.
    static QString numbered(int index) { return QStringLiteral("file %1.txt").arg(index, 2, 10, QLatin1Char('0')); }
    // Zero-padded to two digits, so 7 gives "file 07.txt" and the names keep numeric order when
    // compared as text, as the index check in the scrolling test expects.
    void addNumbered(int count)
    {
        for (int i = 0; i < count; ++i)
            TrayFixture::write(path(numbered(i)));
        // One reload and one fit after all writes, not one per file.
        shelf.reload();
        fit();
    }
};

} // namespace

// Each slot makes its own FilesHost, so no tray contents or facet carry over between tests.
class FilesPopoverTest : public QObject {
    Q_OBJECT
private slots:
    // With animations off, expansions reach their end height at once. The spring test turns them
    // back on for itself and restores this with a scope guard.
    void initTestCase() { AnimationSwitch::setAnimationsDisabled(true); }

    void anEmptyTraySaysSoAndOnlyClearWorks()
    {
        FilesHost host;
        QVERIFY(host.view->showsEmptyText());
        QVERIFY(!host.view->newFolderButton()->isEnabled());
        QVERIFY(host.view->clearButton()->isEnabled());
        // The header button takes no focus, so clicking it leaves keyboard focus where it was.
        QCOMPARE(host.view->newFolderButton()->focusPolicy(), Qt::NoFocus);
        // Disabled, "New Folder" draws faint: its brightest pixel well below the accent's.
        auto brightest = [&] {
            // The button is painted over opaque black. Only its own drawing can raise the blue
            // channel, and the largest blue value stands for its brightness.
            QImage image(host.view->newFolderButton()->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            host.view->newFolderButton()->render(&image);
            int best = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    best = std::max(best, qBlue(image.pixel(x, y)));
            return best;
        };
        const int disabled = brightest();
        host.add(QStringLiteral("a.txt"));
        QVERIFY(host.view->newFolderButton()->isEnabled());
        // Enabled must read more than twice as bright: a disabled maximum of 60 needs over 120
        // once a file exists.
        QVERIFY2(brightest() > disabled * 2, qPrintable(QStringLiteral("%1 vs %2").arg(brightest()).arg(disabled)));
    }

    void newFolderAndClearActOnTheWholeTray()
    {
        FilesHost host;
        host.add(QStringLiteral("a.txt"));
        host.add(QStringLiteral("b.txt"));
        // Acts on every file in the tray: the test expects a.txt moved under Desktop/New Folder in
        // the tray root and that folder revealed once.
        host.click(host.view->newFolderButton());
        const QString folder = host.fx.fakes.trayRoot.filePath(QStringLiteral("Desktop/New Folder"));
        QVERIFY(TrayFixture::exists(folder + QStringLiteral("/a.txt")));
        QCOMPARE(host.fx.fakes.revealer.revealed, QStringList{folder});
        // Polled, because the tray shows as empty only after a later turn of the event loop, not
        // on return from the click.
        QTRY_VERIFY(host.view->showsEmptyText());

        host.add(QStringLiteral("c.txt"));
        host.click(host.view->clearButton());
        QVERIFY(!TrayFixture::exists(host.path(QStringLiteral("c.txt"))));
        // Clear removes the entry on disk and the rows in the same call, with no polling needed.
        QVERIFY(host.view->rows().isEmpty());
    }

    void aRefusedDropIsExplainedUnderTheHeaderWhileItsCauseLasts()
    {
        FilesHost host;
        host.add(QStringLiteral("a.txt"));
        // The height and row position before the refusal, to show the notice pushes the list down.
        const double height = host.view->contentHeight(410);
        const int rowTop = host.row(QStringLiteral("a.txt"))->mapTo(host.view.get(), QPoint()).y();
        // Counts strongly orange, mostly opaque pixels in the band from the top down to 40 px
        // below the first row. That band is where a notice under the header would draw.
        auto orangePixels = [&] {
            const QImage image = PixelProbe::render(*host.view);
            return PixelProbe::count(image, QRectF(0, 0, 410, rowTop + 40), [](const QColor& c) {
                return c.alpha() > 128 && c.red() > 200 && c.green() > 120 && c.green() < 190 && c.blue() < 80;
            });
        };
        QCOMPARE(orangePixels(), 0);

        // A file in place of the tray folder: the drop cannot be stored.
        const QString moved = host.fx.fakes.trayRoot.filePath(QStringLiteral("moved"));
        // The tray is moved aside and a plain file takes its path, so any store into it must fail.
        QVERIFY(QDir().rename(host.tray, moved));
        TrayFixture::write(host.tray, "not a folder");
        TrayFixture::write(host.fx.fakes.trayRoot.filePath(QStringLiteral("b.txt")));
        // The refusal text is set by this query itself; the facet shows it without any drop taking
        // place.
        QVERIFY(!host.shelf.canStore({QUrl::fromLocalFile(host.fx.fakes.trayRoot.filePath(QStringLiteral("b.txt")))}, false));
        QCOMPARE(host.view->shownRefusal(), QStringLiteral("Can't store: the tray folder is gone"));
        host.fit();
        // The notice takes room: the content grows and the row moves down by the same cause.
        QVERIFY(host.view->contentHeight(410) > height);
        QVERIFY(host.row(QStringLiteral("a.txt"))->mapTo(host.view.get(), QPoint()).y() > rowTop);
        QVERIFY(orangePixels() > 20);

        // The facet made afresh once the cause has gone (the folder made again) says nothing.
        QVERIFY(QFile::remove(host.tray));
        // A fresh facet over the same shelf after the blocking file is gone. It shows no refusal,
        // and by the next check the tray path is a folder again.
        host.view = std::make_unique<FilesPopover>(host.shelf, host.fx.model.expandedShelfPath, host.fx.scheduler,
                                                   host.fx.fakes.pasteboard);
        QCOMPARE(host.view->shownRefusal(), QString());
        QVERIFY(QFileInfo(host.tray).isDir());
    }

    void rowsShowNameAndSizeAsPlainText()
    {
        FilesHost host;
        // Markup and an ampersand, but no slash, since a slash cannot be part of a file name.
        const QString markup = QStringLiteral("<img src=\"x.png\"> & <i>b<i>.txt"); // no "/" in a name
        // 1535 bytes is 1.499 KiB, so the size shows as "1 KB", not "2 KB".
        host.add(markup, QByteArray(1535, 'x'));
        host.add(QStringLiteral("a long file name that goes on and on and will never fit in the row at all.txt"));
        FilesRow* row = host.row(markup);
        QVERIFY(row);
        QCOMPARE(row->content()->name(), markup);
        QCOMPARE(row->content()->shownName(), markup);
        QCOMPARE(row->content()->sizeText(), QStringLiteral("1 KB"));
        const QString cut =
            host.row(QStringLiteral("a long file name that goes on and on and will never fit in the row at all.txt"))
                ->content()
                ->shownName();
        // U+2026 is the ellipsis: a name too long for the row is cut and marked at the end.
        QVERIFY2(cut.endsWith(QChar(0x2026)), qPrintable(cut));
        // No QLabel anywhere in the facet, so nothing can read a name as rich text; rows draw the
        // name themselves.
        QVERIFY(host.view->findChildren<QLabel*>().isEmpty());
        QCOMPARE(row->copyButton()->toolTip(), QStringLiteral("Copy to clipboard"));
        // Only the copy button carries a tooltip.
        QVERIFY(row->removeButton()->toolTip().isEmpty());
        QCOMPARE(row->copyButton()->size(), QSize(26, 30));
        QCOMPARE(row->removeButton()->size(), QSize(22, 30));
        QCOMPARE(row->dragArea()->height(), 34);
    }

    // A name that reverses its own ending shows it in the order it is stored: the same pixels
    // as the name without the control. The file keeps its name.
    void aDisguisedNameShowsItsRealEnding()
    {
        // U+202E reverses the text after it. The stored name keeps it, but the shown name drops
        // it, so "fdp.exe" reads as stored.
        FilesHost host;
        const QString disguised = QStringLiteral("invoice\u202Efdp.exe");
        host.add(disguised);
        FileRowContent* content = host.row(disguised)->content();
        QCOMPARE(content->name(), disguised);
        QCOMPARE(content->shownName(), QStringLiteral("invoicefdp.exe"));
        QVERIFY(QFileInfo::exists(host.path(disguised)));
        const QImage shown = PixelProbe::render(*content, 2);
        content->setName(QStringLiteral("invoicefdp.exe"));
        // Rendering at scale 2 after renaming to the name without the control must give identical
        // pixels.
        QCOMPARE(PixelProbe::render(*content, 2), shown);
    }

    void copyingPutsTheFileOnTheClipboardAndMarksItsRow()
    {
        FilesHost host;
        host.add(QStringLiteral("a.txt"));
        host.add(QStringLiteral("b c.txt"));
        host.click(host.row(QStringLiteral("a.txt"))->copyButton());
        const FakePasteboard::Written& written = host.fx.fakes.pasteboard.lastWrite();
        // Both formats are written: the plain URI list and the GNOME copied-files form that file
        // managers read.
        QCOMPARE(written.formats, (QStringList{"text/uri-list", "x-special/gnome-copied-files"}));
        // trimmed() drops the line ending the URI list format puts after each URL.
        QCOMPARE(written.data.value("text/uri-list").trimmed(), host.url(QStringLiteral("a.txt")).toEncoded());
        // No plain-text form is put on the clipboard, only the file formats.
        QVERIFY(!written.text);
        QVERIFY(host.row(QStringLiteral("a.txt"))->isCopied());

        // Timeline with a 1.4 s mark: a is marked at 0 s and would clear at 1.4 s. b is copied at
        // 1.0 s, which takes the mark from a at once; b would clear at 2.4 s.
        host.fx.scheduler.advance(1.0);
        host.click(host.row(QStringLiteral("b c.txt"))->copyButton());
        QVERIFY(!host.row(QStringLiteral("a.txt"))->isCopied());
        QVERIFY(host.row(QStringLiteral("b c.txt"))->isCopied());
        host.fx.scheduler.advance(0.5); // a's delay ends and leaves b's mark alone
        QVERIFY(host.row(QStringLiteral("b c.txt"))->isCopied());
        // Now at 2.5 s, past b's 2.4 s end.
        host.fx.scheduler.advance(1.0);
        QVERIFY(!host.row(QStringLiteral("b c.txt"))->isCopied());
    }

    void theMarkGoesWithTheFacet()
    {
        FilesHost host;
        host.add(QStringLiteral("a.txt"));
        host.click(host.row(QStringLiteral("a.txt"))->copyButton());
        // A QPointer, so destruction of the mark shows as null instead of leaving a dangling
        // pointer.
        QPointer<ShelfCopyMark> mark = &host.view->copyMark();
        host.view.reset(); // discarded within the 1.4 s
        QVERIFY(!mark);
        // The pending delay runs with its mark gone and must not touch anything.
        host.fx.scheduler.advance(2.0); // the delay wakes to nothing
        host.view = std::make_unique<FilesPopover>(host.shelf, host.fx.model.expandedShelfPath, host.fx.scheduler,
                                                   host.fx.fakes.pasteboard);
        // The copied state lives in the discarded facet, not in the shelf, so a new facet starts
        // unmarked.
        QVERIFY(!host.view->row(host.path(QStringLiteral("a.txt")))->isCopied());
    }

    void restingOnARowExpandsItAlone()
    {
        FilesHost host;
        host.add(QStringLiteral("a.txt"));
        host.add(QStringLiteral("b.txt"));
        FilesRow* a = host.row(QStringLiteral("a.txt"));
        FilesRow* b = host.row(QStringLiteral("b.txt"));
        // Measured before any hover: both rows are 34 px then.
        const int collapsed = host.view->heightForWidth(410);
        host.moveTo(a);
        QCOMPARE(host.fx.model.expandedShelfPath(), std::optional(host.path(QStringLiteral("a.txt"))));
        QVERIFY(a->isExpanded());
        // 172 is 206 minus 34: one row opens, and the rest stay as they were.
        QCOMPARE(host.view->heightForWidth(410), collapsed + 172);
        // Opening asks the thumbnailer for a 220 px preview of that file.
        QVERIFY(host.fx.fakes.thumbnailer.indexOf(host.path(QStringLiteral("a.txt")), 220) >= 0);
        // Refitted so b's position reflects a's open height before the pointer moves to it.
        host.fit();
        host.moveTo(b);
        QVERIFY(!a->isExpanded());
        QVERIFY(b->isExpanded());
        QCOMPARE(host.fx.model.expandedShelfPath(), std::optional(host.path(QStringLiteral("b.txt"))));
        // Still one open row, so the total is unchanged when the open row moves from a to b.
        QCOMPARE(host.view->heightForWidth(410), collapsed + 172);
        QCOMPARE(b->height(), 206);
        QCOMPARE(a->height(), 34);
    }

    void aLeaveAndTheNextEnterInEitherOrderLeaveTheSecondExpanded()
    {
        FilesHost host;
        host.add(QStringLiteral("a.txt"));
        host.add(QStringLiteral("b.txt"));
        FilesRow* a = host.row(QStringLiteral("a.txt"));
        FilesRow* b = host.row(QStringLiteral("b.txt"));
        // Hover events are called directly so their order can be forced. The shared rule is that a
        // row's leave clears the expanded path only when the path still names that row.
        a->onEnter();
        b->onEnter();
        a->onLeave(); // late: b's path is set, so a leaves it alone
        QCOMPARE(host.fx.model.expandedShelfPath(), std::optional(host.path(QStringLiteral("b.txt"))));
        b->onLeave();
        QCOMPARE(host.fx.model.expandedShelfPath(), std::nullopt);
        a->onEnter();
        a->onLeave();
        b->onEnter();
        // Here a has cleared its own path before b enters, and b sets its own.
        QCOMPARE(host.fx.model.expandedShelfPath(), std::optional(host.path(QStringLiteral("b.txt"))));
        QVERIFY(b->isExpanded() && !a->isExpanded());
    }

    void theExpansionMovesWithItsSpring()
    {
        // Springs on for this test only; the guard turns them off again even when a QCOMPARE
        // returns early.
        AnimationSwitch::setAnimationsDisabled(false);
        auto restore = qScopeGuard([] { AnimationSwitch::setAnimationsDisabled(true); });
        FilesHost host;
        host.add(QStringLiteral("a.txt"));
        host.add(QStringLiteral("b.txt"));
        FilesRow* a = host.row(QStringLiteral("a.txt"));
        FilesRow* b = host.row(QStringLiteral("b.txt"));
        const int collapsed = host.view->heightForWidth(410);
        // Counts how often the island is told of a new height.
        QSignalSpy measured(host.view.get(), &FacetView::naturalHeightChanged);
        a->onEnter();
        // The island is told the height the content goes to at once; the rows move on frames.
        QCOMPARE(host.view->heightForWidth(410), collapsed + 172);
        // One notice, with the final height, at the moment of entering, even though the row has
        // not moved yet.
        QCOMPARE(measured.count(), 1);
        QCOMPARE(a->expandProgress(), 0.0);
        // After 0.1 s the row is partway: more than 10 % open but not done.
        host.fx.scheduler.advance(0.1);
        QVERIFY(a->expandProgress() > 0.1 && a->expandProgress() < 1);
        QVERIFY(a->height() > 34 && a->height() < 206);
        // Rows keep a 3 px gap while the open row grows, so b follows a on every frame.
        QCOMPARE(b->y(), a->y() + a->height() + 3);
        // Two seconds lets the spring settle at the full 206 px.
        host.fx.scheduler.advance(2.0);
        QCOMPARE(a->height(), 206);
        QCOMPARE(b->y(), a->y() + 206 + 3);
    }

    void thePreviewBoxShowsTheIconUntilThePreviewArrives()
    {
        FilesHost host;
        host.add(QStringLiteral("photo.png"));
        FilesRow* row = host.row(QStringLiteral("photo.png"));
        row->onEnter();
        host.fit();
        // Until the thumbnailer answers, the box shows the file icon.
        QVERIFY(!row->showsPreviewImage());
        const int request = host.fx.fakes.thumbnailer.indexOf(host.path(QStringLiteral("photo.png")), 220);
        QVERIFY(request >= 0);
        // 220 by 150, not square: the box takes the preview's own 150 px height.
        QImage preview(220, 150, QImage::Format_RGB32);
        preview.fill(Qt::red);
        host.fx.fakes.thumbnailer.complete(request, preview);
        QVERIFY(row->showsPreviewImage());
        QImage image(row->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // DrawChildren renders the row's child widgets too, so the preview in the middle is
        // included.
        row->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRgb middle = image.pixel(row->previewRect().center().toPoint());
        QVERIFY(qRed(middle) > 200 && qGreen(middle) < 60);
        QCOMPARE(row->previewRect().height(), 150.0);
    }

    void draggingOutOffersTheFileAndRefreshesAfter()
    {
        FilesHost host;
        host.add(QStringLiteral("a.txt"));
        FilesRow* row = host.row(QStringLiteral("a.txt"));
        QList<QList<QUrl>> drags;
        std::unique_ptr<QMimeData> dropped;
        // Replaces the real drag with a recorder. It keeps the URLs offered, takes ownership of
        // the mime data through the unique_ptr, and reports a copy as the drop.
        row->dragArea()->setDragStarter([&](QMimeData* data, const QPixmap&, Qt::DropActions, Qt::DropAction) {
            drags.append(data->urls());
            dropped.reset(data);
            return Qt::CopyAction;
        });
        // With remove-after-drop off, the drag does not offer a move.
        QVERIFY(!row->dragArea()->move());
        // x 20, y 17 is inside the drag area, halfway down its 34 px height.
        const QPoint start = row->dragArea()->mapTo(host.view.get(), QPoint(20, 17));
        QTest::mouseClick(host.view->windowHandle(), Qt::LeftButton, {}, start);
        QVERIFY(drags.isEmpty()); // a click starts nothing

        // Remove-after-drop set after the row was drawn: the drag follows it.
        host.shelf.removeAfterDrop = true;
        // Read when asked, not fixed when the row was built.
        QVERIFY(row->dragArea()->move());
        QTest::mousePress(host.view->windowHandle(), Qt::LeftButton, {}, start);
        // A 40 px move while pressed starts the drag; a bare click never does.
        QTest::mouseMove(host.view->windowHandle(), start + QPoint(40, 0));
        QCOMPARE(drags.size(), 1);
        QCOMPARE(drags.first(), QList<QUrl>{host.url(QStringLiteral("a.txt"))});
        // Accepted and read after the drop with remove-after-drop: to the Trash, and the
        // refresh drops the row.
        QCOMPARE(dropped->urls().size(), 1);
        // After the delivery window passes, the file goes to the Trash under the temporary data
        // home, and the row follows on a later refresh.
        host.fx.scheduler.advance(FileDragView::kDeliveryWindow);
        QVERIFY(!TrayFixture::exists(host.path(QStringLiteral("a.txt"))));
        QTRY_VERIFY(host.view->rows().isEmpty());
    }

    void removeDeletesTheEntryAndItsRow()
    {
        FilesHost host;
        host.add(QStringLiteral("a.txt"));
        host.add(QStringLiteral("b.txt"));
        const int two = host.view->heightForWidth(410);
        QPointer<FilesRow> a = host.row(QStringLiteral("a.txt"));
        host.click(a->removeButton());
        QVERIFY(!TrayFixture::exists(host.path(QStringLiteral("a.txt"))));
        QCOMPARE(host.view->rows().size(), 1);
        // The row's 34 px and the 3 px gap below it are both given back.
        QCOMPARE(host.view->heightForWidth(410), two - 34 - 3);
        // The row goes through deleteLater; running deferred deletions makes the QPointer go null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!a);
    }

    // However many files the tray keeps, the card stays within the panel, rows (and thumbnails)
    // are made for what is in view, and the wheel reaches every file.
    void everyFileIsReachedAndRowsAreMadeOnlyForWhatIsInView()
    {
        // 40 files is more than the card can hold, so the list must scroll.
        FilesHost host;
        host.addNumbered(40);
        // The card height is capped however many files there are.
        QVERIFY2(host.view->height() <= FacetGeometry::Card::mostViewHeight, qPrintable(QString::number(host.view->height())));
        const QList<FilesRow*> rows = host.view->rows();
        QVERIFY2(rows.size() < 20, qPrintable(QString::number(rows.size())));
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i]->item().name(), FilesHost::numbered(i));
        // One thumbnail request per made row, so files never given a row are never thumbnailed.
        QCOMPARE(host.fx.fakes.thumbnailer.requests.size(), rows.size());
        QVERIFY(host.inView(FilesHost::numbered(0)));
        QVERIFY(!host.inView(FilesHost::numbered(39)));

        // For each file in turn, up to 40 notches down until its row is wholly in sight; fewer
        // than 20 rows must exist at each stop.
        for (int index = 1; index < 40; ++index) {
            for (int notch = 0; notch < 40 && !host.inView(FilesHost::numbered(index)); ++notch)
                host.wheel(-1);
            QVERIFY2(host.inView(FilesHost::numbered(index)), qPrintable(FilesHost::numbered(index)));
            QVERIFY(host.view->rows().size() < 20);
        }
        // Having reached the last file, the list sits at its furthest offset.
        QCOMPARE(host.view->list()->offset(), host.view->list()->mostOffset());
        // The rows follow the tray: the one removed goes, the one above moves in.
        host.click(host.row(FilesHost::numbered(39))->removeButton());
        QVERIFY(!TrayFixture::exists(host.path(FilesHost::numbered(39))));
        // Polled: the removal reaches the rows on a later turn, and the row above slides in.
        QTRY_VERIFY(!host.row(FilesHost::numbered(39)));
        QVERIFY(host.inView(FilesHost::numbered(38)));
        // Forty notches up, which is enough to return to the top.
        host.wheel(40);
        QVERIFY(host.inView(FilesHost::numbered(0)));
    }

    // An open row is wholly in sight, wherever it was hovered: the last row in view opens in
    // full and the list scrolls for it, never past the bottom of the card.
    void theLastRowInViewOpensInSight_data()
    {
        // One case where the card still grows with the rows, and two where the list already has to
        // scroll.
        QTest::addColumn<int>("count");
        QTest::newRow("3 files, the card grows") << 3;
        QTest::newRow("12 files") << 12;
        QTest::newRow("40 files") << 40;
    }
    void theLastRowInViewOpensInSight()
    {
        QFETCH(int, count);
        FilesHost host;
        host.addNumbered(count);
        RowViewport* list = host.view->list();
        // The last row wholly in sight, found by walking the made rows in order.
        FilesRow* lowest = nullptr;
        for (FilesRow* row : host.view->rows()) {
            if (host.inView(row->item().name()))
                lowest = row;
        }
        QVERIFY(lowest);
        const QString name = lowest->item().name();
        // Where the pointer will rest, taken before opening, so it can be checked that the row is
        // still under it afterwards.
        const QPoint pointer = lowest->mapTo(host.view.get(), lowest->rect().center());
        // From the header: the pointer may already be where the row is.
        QTest::mouseMove(host.view->windowHandle(), QPoint(4, 4));
        host.moveTo(lowest);
        host.fit();
        QVERIFY(lowest->isExpanded());
        QCOMPARE(lowest->height(), 206);
        QVERIFY2(host.inView(name), qPrintable(QStringLiteral("%1 to %2 in %3")
                                                   .arg(lowest->geometry().top())
                                                   .arg(lowest->geometry().bottom())
                                                   .arg(list->height())));
        // The list ends inside the facet, and the facet stays within the card's most height.
        QVERIFY(list->geometry().bottom() < host.view->height());
        QVERIFY(host.view->height() <= FacetGeometry::Card::mostViewHeight);
        // Still under the pointer, so it stays open.
        QVERIFY(lowest->geometry().contains(list->mapFrom(host.view.get(), pointer)));
        // The wheel moves the list on from it, and back.
        if (list->mostOffset() > 0) {
            host.wheel(count);
            QCOMPARE(list->offset(), 0.0);
            for (int notch = 0; notch < 20 && !host.inView(name); ++notch)
                host.wheel(-1);
            QVERIFY(host.inView(name));
            QVERIFY(host.row(name)->isExpanded());
        }
    }

    void aNameThatIsNotUtf8IsShownAndWorkedOnByItsBytes()
    {
        FilesHost host;
        // A Latin-1 name, as an old archive or another system leaves it.
        const QByteArray bytes = QFile::encodeName(host.tray) + "/caf\xe9.txt";
        // Raw bytes are used, not a QString, so the 0xE9 byte reaches the file system as it is.
        // O_EXCL makes the open fail if the name is already taken.
        const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        // Five bytes of content give the size text "5 B".
        QCOMPARE(::write(fd, "menu!", 5), 5);
        ::close(fd);
        host.shelf.reload();
        host.fit();
        QCOMPARE(host.view->rows().size(), 1);
        FilesRow* row = host.view->rows().first();
        // The invalid byte shows as U+FFFD, while the entry is still reached by its bytes.
        QCOMPARE(row->content()->name(), QStringLiteral("caf\uFFFD.txt"));
        QCOMPARE(row->content()->sizeText(), QStringLiteral("5 B"));

        // Copied and dragged as the file it is: its URL carries the real bytes.
        const QByteArray url = "file://" + QUrl::toPercentEncoding(host.tray, "/") + "/caf%E9.txt";
        // The expected URL keeps slashes in the tray path and carries the byte as %E9. It would
        // not match if the name had gone through the replacement character.
        host.click(row->copyButton());
        QCOMPARE(host.fx.fakes.pasteboard.lastWrite().data.value("text/uri-list").trimmed(), url);
        QVERIFY(row->isCopied());
        QCOMPARE(row->dragArea()->url().toEncoded(), url);
        // Removed by its bytes.
        host.click(row->removeButton());
        struct stat st {};
        // lstat fails once the entry itself is gone from disk.
        QVERIFY(::lstat(bytes.constData(), &st) != 0);
        QVERIFY(host.view->rows().isEmpty());
    }

    void thumbnailsFillTheirSquare()
    {
        FilesHost host;
        host.add(QStringLiteral("pic.png"));
        FilesRow* row = host.row(QStringLiteral("pic.png"));
        // A collapsed row asks for a 30 px thumbnail, separate from the 220 px preview of an open
        // row.
        const int request = host.fx.fakes.thumbnailer.indexOf(host.path(QStringLiteral("pic.png")), 30);
        QVERIFY(request >= 0);
        QImage thumbnail(30, 30, QImage::Format_RGB32);
        thumbnail.fill(Qt::green);
        host.fx.fakes.thumbnailer.complete(request, thumbnail);
        QImage image(row->content()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        row->content()->render(&image);
        const QRgb centre = image.pixel(row->content()->thumbnailRect().center().toPoint());
        // Green at the centre of the thumbnail box: the image fills its square.
        QVERIFY(qGreen(centre) > 200 && qRed(centre) < 60);
    }
};

int main(int argc, char** argv)
{
    // Made before QApplication and kept for the whole run, so remove-after-drop always has a Trash
    // under this home.
    TemporaryDataHome home; // the Trash of remove-after-drop lands here
    QApplication app(argc, argv);
    FilesPopoverTest tests;
    // A hand-written main instead of QTEST_MAIN, so the data home outlives every test.
    return QTest::qExec(&tests, argc, argv);
}
#include "tst_filespopover.moc"
