#include "controllers/ShelfController.h"
#include "controllers/ShelfCopyMark.h"
#include "core/VirtualScheduler.h"
#include "facets/FileDragView.h"
#include "facets/FileRowContent.h"
#include "facets/FilesPopover.h"
#include "platform/fake/FakePasteboard.h"
#include "support/TemporaryDataHome.h"
#include "support/TrayFixture.h"
#include "support/TrayServices.h"

#include <QtTest>
#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

namespace {

struct Drag {
    QList<QUrl> urls;
    QStringList formats;
    QSize imageSize;
    QImage image;
    Qt::DropActions offered;
    Qt::DropAction defaultAction = Qt::IgnoreAction;
};

/// A drag-out view shown as its own window, with a recording drag starter in place of QDrag.
/// QDrag::exec runs a nested loop that only a real pointer and a second X client can end (see
/// the XDND test); here the payload, the offered action and what happens after each outcome are
/// checked at the seam. Like the platform's drag, the starter keeps the data past its return,
/// when the target reads it (`targetReads`).
struct DragFixture {
    VirtualScheduler scheduler;
    std::unique_ptr<FileDragView> view = std::make_unique<FileDragView>(scheduler);
    QPushButton* button = new QPushButton(QStringLiteral("inside"));
    QList<Drag> drags;
    std::unique_ptr<QMimeData> offer;
    Qt::DropAction result = Qt::CopyAction;
    std::function<void()> duringDrag;
    int moved = 0;
    QList<QUrl> removed;

    explicit DragFixture(bool move = false, QUrl url = QUrl::fromLocalFile(QStringLiteral("/tray/a file.txt")))
    {
        view->setContent(button);
        view->configure(url, move, [this] { ++moved; });
        view->setSourceRemover([this](const QUrl& removedUrl) { removed << removedUrl; });
        view->setDragStarter([this](QMimeData* data, const QPixmap& image, Qt::DropActions offered,
                                    Qt::DropAction defaultAction) {
            // Read as a target does while the drag passes over it.
            drags.append({data->urls(), data->formats(), image.size(), image.toImage(), offered, defaultAction});
            offer.reset(data);
            if (duringDrag)
                duringDrag();
            return result;
        });
        view->resize(200, 34);
        view->show();
    }
    QWindow* window() const { return view->windowHandle(); }
    /// Press, then move `distance` pixels to the right with the button held.
    void dragBy(int distance)
    {
        QWindow* target = window();
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseMove(target, QPoint(20 + distance, 10));
        if (view)
            QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(20 + distance, 10));
    }
    /// The target reads the file list after the drop, as file managers do.
    void targetReads() { QCOMPARE(offer->urls().size(), 1); }
    /// The time a target has to read the dropped file list passes.
    void deliveryWindowPasses() { scheduler.advance(FileDragView::kDeliveryWindow); }
};

} // namespace

class FileDragViewTest : public QObject {
    Q_OBJECT
private slots:
    void clickStartsNothingAndReachesNoContent()
    {
        DragFixture fx;
        QVERIFY(QTest::qWaitForWindowExposed(fx.view.get()));
        QSignalSpy clicked(fx.button, &QPushButton::clicked);
        QTest::mouseClick(fx.window(), Qt::LeftButton, {}, fx.button->geometry().center());
        QTest::mouseDClick(fx.window(), Qt::LeftButton, {}, fx.button->geometry().center());
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!fx.button->isDown());
        QVERIFY(fx.drags.isEmpty());
        QCOMPARE(fx.moved, 0);
    }

    void shortMoveStartsNothing()
    {
        DragFixture fx;
        QVERIFY(QTest::qWaitForWindowExposed(fx.view.get()));
        fx.dragBy(QApplication::startDragDistance() / 2);
        QVERIFY(fx.drags.isEmpty());
        QCOMPARE(fx.moved, 0);
    }

    void dragCarriesTheUrlAloneAndOffersACopy_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("keep in tray") << false;
        QTest::newRow("remove after drop") << true;
    }
    void dragCarriesTheUrlAloneAndOffersACopy()
    {
        QFETCH(bool, move);
        DragFixture fx(move);
        QVERIFY(QTest::qWaitForWindowExposed(fx.view.get()));
        fx.dragBy(QApplication::startDragDistance() + 5);
        QCOMPARE(fx.drags.size(), 1);
        const Drag& drag = fx.drags.first();
        QCOMPARE(drag.urls, QList<QUrl>{QUrl::fromLocalFile("/tray/a file.txt")});
        QCOMPARE(drag.formats, QStringList{"text/uri-list"});
        // Always a copy: the tray takes its own file away afterwards when asked to.
        QCOMPARE(drag.offered, Qt::DropActions(Qt::CopyAction));
        QCOMPARE(drag.defaultAction, Qt::CopyAction);
        QCOMPARE(drag.imageSize, fx.view->size() * fx.view->devicePixelRatio());
        fx.deliveryWindowPasses();
        QCOMPARE(fx.moved, 1);
    }

    void theDragImageShowsTheRowOnTheCardsBlack()
    {
        // A light window colour, as desktop themes have: the row's white text would vanish on it.
        QPalette light = QApplication::palette();
        light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
        QApplication::setPalette(light);
        DragFixture fx;
        auto* content = new FileRowContent;
        content->setName(QStringLiteral("Quarterly report.txt"));
        content->setSizeText(QStringLiteral("12 KB"));
        content->setIcon(QIcon());
        fx.view->setContent(content);
        fx.view->resize(300, 34);
        QVERIFY(QTest::qWaitForWindowExposed(fx.view.get()));
        fx.dragBy(QApplication::startDragDistance() + 5);
        QCOMPARE(fx.drags.size(), 1);
        const QImage image = fx.drags.first().image.convertToFormat(QImage::Format_ARGB32);
        QApplication::setPalette(QPalette());

        // Clear corners, the card's black behind everything, and the name in white on it.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        QCOMPARE(image.pixel(image.width() - 20, image.height() / 2), qRgb(0, 0, 0));
        // The name's line, clear of the rounded corners.
        const QRect name(40, 2, image.width() - 52, image.height() / 2 - 2);
        int white = 0;
        for (int y = name.top(); y <= name.bottom(); ++y) {
            for (int x = name.left(); x <= name.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                QVERIFY2(qAlpha(pixel) == 255, "the text sits on the opaque card");
                white += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
            }
        }
        QVERIFY(white > 20);
    }

    void endOfEveryDragIsReportedOnce_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<Qt::DropAction>("result");
        QTest::addColumn<bool>("readAfterDrop");
        QTest::addColumn<bool>("removes");
        QTest::newRow("copied") << false << Qt::CopyAction << true << false;
        QTest::newRow("refused") << false << Qt::IgnoreAction << false << false;
        QTest::newRow("copied, remove after drop") << true << Qt::CopyAction << true << true;
        QTest::newRow("moved by target, remove after drop") << true << Qt::MoveAction << true << true;
        QTest::newRow("taken unread, remove after drop") << true << Qt::CopyAction << false << false;
        QTest::newRow("refused, remove after drop") << true << Qt::IgnoreAction << false << false;
    }
    void endOfEveryDragIsReportedOnce()
    {
        QFETCH(bool, move);
        QFETCH(Qt::DropAction, result);
        QFETCH(bool, readAfterDrop);
        QFETCH(bool, removes);
        DragFixture fx(move);
        fx.result = result;
        QVERIFY(QTest::qWaitForWindowExposed(fx.view.get()));
        fx.dragBy(40);
        // Whether the file arrived is decided a while after the drop, and only then is the drag over.
        const bool decides = move && result != Qt::IgnoreAction;
        QCOMPARE(fx.moved, decides ? 0 : 1);
        if (readAfterDrop)
            fx.targetReads();
        fx.scheduler.advance(FileDragView::kDeliveryWindow - 0.01);
        QVERIFY(fx.removed.isEmpty());
        fx.scheduler.advance(0.01);
        QCOMPARE(fx.moved, 1);
        QCOMPARE(fx.removed.size(), removes ? 1 : 0);
        // A read long after the decision changes nothing.
        fx.targetReads();
        fx.scheduler.advance(10);
        QCOMPARE(fx.moved, 1);
        QCOMPARE(fx.removed.size(), removes ? 1 : 0);
    }

    void viewWithoutUrlDragsNothing()
    {
        DragFixture fx(false, QUrl());
        QVERIFY(QTest::qWaitForWindowExposed(fx.view.get()));
        fx.dragBy(40);
        QVERIFY(fx.drags.isEmpty());
        QCOMPARE(fx.moved, 0);
    }

    void viewDestroyedDuringTheDragIsNotTouched()
    {
        DragFixture fx(true);
        QVERIFY(QTest::qWaitForWindowExposed(fx.view.get()));
        // The island collapses while the drag's nested loop runs and takes the row with it.
        fx.duringDrag = [&fx] { fx.view.reset(); };
        fx.dragBy(40);
        QVERIFY(!fx.view);
        fx.targetReads();
        fx.deliveryWindowPasses();
        QCOMPARE(fx.moved, 1);
        QCOMPARE(fx.removed.size(), 1);
    }

    void contentIsReplaced()
    {
        VirtualScheduler scheduler;
        FileDragView view(scheduler);
        QPointer<QLabel> first = new QLabel("first");
        view.setContent(first);
        auto* second = new QLabel("second");
        view.setContent(second);
        QVERIFY(!first);
        QCOMPARE(view.content(), second);
        QVERIFY(second->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // ---- With the tray ------------------------------------------------------------------

    void dragOutWithRemoveAfterDropTakesTheFileToTheTrash()
    {
        TrayFixture tray;
        TrayServices fakes;
        ShelfController shelf(fakes.over(tray.tray, tray.desktop));
        int changes = 0;
        shelf.onChange = [&] { ++changes; };
        TrayFixture::write(tray.in("a.txt"), "a");
        TrayFixture::write(tray.out("elsewhere.txt"), "keep");
        shelf.start();

        for (bool removeAfterDrop : {false, true}) {
            DragFixture fx;
            shelf.removeAfterDrop = removeAfterDrop;
            FilesPopover::connectDragArea(*fx.view, shelf, shelf.items->first());
            QCOMPARE(fx.view->url(), tray.inUrl("a.txt"));
            QCOMPARE(fx.view->move(), removeAfterDrop);
            QVERIFY(QTest::qWaitForWindowExposed(fx.view.get()));
            fx.dragBy(40);
            fx.targetReads();
            fx.deliveryWindowPasses();
        }
        QCOMPARE(fakes.ops.trashed, QStringList{tray.in("a.txt")});
        QCOMPARE(TrayFixture::read(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/a.txt"), QByteArray("a"));
        QVERIFY(shelf.items->isEmpty());
        QCOMPARE(changes, 1); // the copy found the same count; the removal one change

        // Only listed entries are ever taken away.
        shelf.removeAfterDragOut(tray.outUrl("elsewhere.txt"));
        QCOMPARE(TrayFixture::read(tray.out("elsewhere.txt")), QByteArray("keep"));
    }

    void configuredDragAreaFollowsTheRemoveAfterDropSetting()
    {
        TrayFixture tray;
        TrayServices fakes;
        ShelfController shelf(fakes.over(tray.tray, tray.desktop));
        TrayFixture::write(tray.in("a.txt"), "a");
        shelf.start();
        DragFixture fx;
        FilesPopover::connectDragArea(*fx.view, shelf, shelf.items->first());
        QVERIFY(!fx.view->move());
        shelf.removeAfterDrop = true;
        QVERIFY(fx.view->move());
        QVERIFY(QTest::qWaitForWindowExposed(fx.view.get()));
        fx.dragBy(40);
        fx.targetReads();
        fx.deliveryWindowPasses();
        QCOMPARE(fakes.ops.trashed, QStringList{tray.in("a.txt")});

        // Set up again (a redraw): one follower, not one per set-up, and none after the view.
        FilesPopover::connectDragArea(*fx.view, shelf, ShelfItem{tray.inUrl("b.txt")});
        const int followers = shelf.removeAfterDrop.subscriberCount();
        FilesPopover::connectDragArea(*fx.view, shelf, ShelfItem{tray.inUrl("b.txt")});
        QCOMPARE(shelf.removeAfterDrop.subscriberCount(), followers);
        shelf.removeAfterDrop = false;
        QVERIFY(!fx.view->move());
        fx.view.reset();
        QCOMPARE(shelf.removeAfterDrop.subscriberCount(), followers - 1);
        shelf.removeAfterDrop = true;
    }

    // ---- The copy mark ------------------------------------------------------------------

    void copyMarkMovesToTheLastCopyAndClearsAfterItsOwnDelay()
    {
        VirtualScheduler scheduler;
        FakePasteboard pasteboard;
        ShelfCopyMark mark(scheduler, pasteboard);
        const QUrl a = QUrl::fromLocalFile("/tray/a.txt");
        const QUrl b = QUrl::fromLocalFile("/tray/b c.txt");
        mark.copyToPasteboard(a);
        QCOMPARE(mark.copiedPath.get(), QString("/tray/a.txt"));
        // The URL list, and the form GNOME-style file managers paste a copied file from; no text.
        QCOMPARE(pasteboard.lastWrite().formats,
                 (QStringList{"text/uri-list", "x-special/gnome-copied-files"}));
        QCOMPARE(pasteboard.lastWrite().data.value("x-special/gnome-copied-files"),
                 QByteArray("copy\nfile:///tray/a.txt"));
        QVERIFY(!pasteboard.lastWrite().text);
        scheduler.advance(1.0);
        mark.copyToPasteboard(b);
        QCOMPARE(pasteboard.writeCount(), 2);
        QCOMPARE(pasteboard.lastWrite().data.value("text/uri-list").trimmed(), b.toEncoded());
        QCOMPARE(pasteboard.lastWrite().data.value("x-special/gnome-copied-files"),
                 QByteArray("copy\nfile:///tray/b%20c.txt"));
        scheduler.advance(0.5); // a's delay ends: b's mark stays
        QCOMPARE(mark.copiedPath.get(), QString("/tray/b c.txt"));
        scheduler.advance(0.85);
        QCOMPARE(mark.copiedPath.get(), QString("/tray/b c.txt"));
        scheduler.advance(0.1);
        QCOMPARE(mark.copiedPath.get(), QString());
    }
};

int main(int argc, char** argv)
{
    TemporaryDataHome home;
    QApplication app(argc, argv);
    FileDragViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedragview.moc"
