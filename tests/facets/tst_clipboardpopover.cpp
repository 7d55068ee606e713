// The Clipboard facet over the clipboard controller with the fake pasteboard and virtual time:
// the empty state, the badges, picking, the mark, clearing and plain-text previews.

#include "controllers/ClipboardController.h"
#include "core/ReleasableCaches.h"
#include "facets/ClipBadgeImages.h"
#include "core/FrameTicker.h"
#include "facets/ClipboardPopover.h"
#include "facets/ClipboardRow.h"
#include "facets/RowViewport.h"
#include "controls/LabelButton.h"
#include "model/IslandMetrics.h"
#include "model/IslandModel.h"
#include "paint/Colors.h"
#include "support/EncodedImage.h"
#include "support/IslandTestServices.h"
#include "support/WheelNotches.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// Each call draws a fresh id, so entries with equal text stay distinct: the image test adds three
// entries all titled "Image" and tells their rows apart by id. The time is the current UTC time.
ClipItem entry(ClipKind kind, const QString& text, std::optional<QByteArray> png = std::nullopt)
{
    return ClipItem{QUuid::createUuid(), kind, text, std::move(png), QDateTime::currentDateTimeUtc(), false};
}

// Declaration order matters here. The controller reference and the view are set up after `fx`,
// because both use the fixture's model and scheduler. Members are destroyed in reverse order, so
// the view goes before the fixture it refers to.
struct ClipboardHost {
    IslandModelFixture fx;
    ClipboardController& clipboard = fx.model.clipboard();
    std::unique_ptr<ClipboardPopover> view = std::make_unique<ClipboardPopover>(clipboard, fx.scheduler);

    ClipboardHost()
    {
        // 30 is also the number of entries the longest-history test fills. The sizing below runs
        // after this call, so the first height is measured under this configuration.
        clipboard.configure(30, true, 0.8);
        // The facet gets no layout here. It is sized by hand to the height it asks for at width
        // 410, and `fit` repeats this after the contents change.
        view->resize(410, view->heightForWidth(410));
        view->show();
        // A constructor cannot fail a test through QVERIFY, so a window that never appears ends
        // the run. The clicks and the `visibleRegion` checks below need an exposed window.
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("the facet was never shown");
    }
    // Needed after any change to the history. Otherwise the view keeps its old height, and rows
    // past it are clipped and never count as shown.
    void fit() { view->resize(410, view->heightForWidth(410)); }
    /// Adds entries so that the first of `items` ends up on top.
    void fill(const QList<ClipItem>& items)
    {
        // Inserting from the last item to the first assumes each insert lands on top. For example,
        // fill({a, b, c}) inserts c, then b, then a, leaving a on top.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            clipboard.insert(*it);
        fit();
    }
    // Indexes the view's rows from the top. QList::at asserts on an index out of range.
    ClipboardRow* row(int index) const { return view->rows().at(index); }
    /// The row of the entry with this text when it is made and wholly in sight.
    ClipboardRow* shown(const QString& text) const
    {
        // A slot may hold null for a row not made yet, so null is skipped. A row counts only when
        // its visible region is its whole rect, meaning the viewport clips none of it.
        for (ClipboardRow* row : view->rows()) {
            if (row && row->item().text == text && row->isVisible()
                && row->visibleRegion().boundingRect() == row->rect())
                return row;
        }
        return nullptr;
    }
    /// Turns the wheel over the history, downwards for a negative `notches`, and lets the next
    /// frame come, which scrolls.
    void wheel(int notches)
    {
        // The point is the horizontal middle, 30 points above the bottom edge. Nothing moves until
        // `nextFrame` advances virtual time.
        turnWheel(view.get(), QPointF(view->width() / 2.0, view->height() - 30.0), notches);
        nextFrame();
    }
    // Advances virtual time by exactly one frame interval of the fixture's ticker. That is the
    // step on which scrolls queued since the last frame take effect.
    void nextFrame() { fx.scheduler.advance(fx.scheduler.frameTicker().frameInterval()); }
    QImage picture(ClipboardRow* row) const
    {
        // The image is filled black first, so anything the row leaves transparent reads black.
        // Pixel coordinates are local to the row, the same space as `badgeRect`.
        QImage image(row->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        row->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    void click(ClipboardRow* row)
    {
        // The view is the top-level window, so a row's centre mapped into the view is also a
        // window coordinate for the click.
        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, row->mapTo(view.get(), row->rect().center()));
    }
};

} // namespace

class ClipboardPopoverTest : public QObject {
    Q_OBJECT
private slots:
    // The longest history the settings allow: the card stays within the panel, and every entry
    // can be scrolled to and picked.
    void everyEntryOfTheLongestHistoryCanBePicked()
    {
        ClipboardHost host;
        QList<ClipItem> items;
        for (int i = 0; i < 30; ++i)
            items.append(entry(ClipKind::text, QStringLiteral("entry %1").arg(i)));
        host.fill(items);
        // The card must stay shorter than the panel. Otherwise part of it could never be reached
        // by scrolling.
        QVERIFY2(host.view->height() < IslandMetrics::kPanelSize.height(),
                 qPrintable(QString::number(host.view->height())));
        // Picks go from entry 29 up to entry 0. Picking 29 gives 29, 0…28; picking 28 then gives
        // 28, 29, 0…27. After all 30 picks the order is back to 0…29, so each search starts from a
        // known order.
        for (int i = 29; i >= 0; --i) {
            const QString text = QStringLiteral("entry %1").arg(i);
            // From the top, down to the entry: each pick moves its entry to the top.
            for (int notch = 0; notch < 10; ++notch)
                host.wheel(1);
            // At most 40 notches down, so a row that never shows fails on the QVERIFY2 below
            // instead of looping forever.
            for (int notch = 0; notch < 40 && !host.shown(text); ++notch)
                host.wheel(-1);
            ClipboardRow* row = host.shown(text);
            QVERIFY2(row, qPrintable(text));
            host.click(row);
            QCOMPARE(host.clipboard.items->first().text, text);
            // The pick also sets the mark: the copied id is the id of the new top entry.
            QCOMPARE(host.clipboard.copiedID(), std::optional(host.clipboard.items->first().id));
            QCOMPARE(host.fx.fakes.pasteboard.lastWrite().text, std::optional(text));
        }
        // Picking only reorders. Thirty picks leave exactly thirty entries, with no duplicate
        // added.
        QCOMPARE(host.clipboard.items->size(), 30);
    }

    // Steps of a spinning wheel that arrive before the next frame scroll the history once, by
    // all of them together; the entry they lead to can be picked at once.
    void aBurstOfWheelStepsScrollsOnce()
    {
        ClipboardHost host;
        QList<ClipItem> items;
        for (int i = 0; i < 30; ++i)
            items.append(entry(ClipKind::text, QStringLiteral("entry %1").arg(i)));
        host.fill(items);
        // One frame passes before the spy exists, so the spy counts only what the burst does.
        host.nextFrame();
        RowViewport* view = host.view->list();
        QSignalSpy scrolls(view, &RowViewport::scrolled);
        // Every fourth step turns up, the rest turn down: 150 down and 50 up, a net 100 notches
        // down. That is far past the end, so the single scroll clamps to the greatest offset.
        for (int step = 0; step < 200; ++step)
            queueWheel(view, step % 4 == 3 ? 1 : -1);
        // The wheel events were queued, not sent. Delivering them all here still moves nothing
        // until the next frame, so entry 0 stays wholly in sight.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(scrolls.count(), 0);
        QVERIFY(host.shown(QStringLiteral("entry 0")));

        host.nextFrame();
        QCOMPARE(scrolls.count(), 1);
        QCOMPARE(view->offset(), view->mostOffset());
        ClipboardRow* row = host.shown(QStringLiteral("entry 29"));
        QVERIFY(row);
        host.click(row);
        QCOMPARE(host.clipboard.items->first().text, QStringLiteral("entry 29"));
    }

    void anEmptyHistorySaysSo()
    {
        ClipboardHost host;
        QVERIFY(host.view->showsEmptyText());
        QVERIFY(host.view->rows().isEmpty());
        // "Clear" stays enabled with nothing to clear. It takes no focus, so clicking it leaves
        // keyboard focus where it was.
        QVERIFY(host.view->clearButton()->isEnabled());
        QCOMPARE(host.view->clearButton()->labelText(), QStringLiteral("Clear"));
        QCOMPARE(host.view->clearButton()->focusPolicy(), Qt::NoFocus);
        // The accent the island passes down its palette colours "Clear".
        QPalette tinted = host.view->palette();
        tinted.setColor(QPalette::Highlight, colorFromHex(QStringLiteral("#5E9EFF")));
        host.view->setPalette(tinted);
        QCOMPARE(host.view->clearButton()->currentColor(), colorFromHex(QStringLiteral("#5E9EFF")));
    }

    // The kind is passed as an int and cast back in the test. The two colour rows check that a
    // colour with or without a leading '#' gives the same badge colour.
    void badgesTellTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("background");
        QTest::newRow("text") << int(ClipKind::text) << "hello" << QColor::fromRgbF(0.55f, 0.55f, 0.55f);
        QTest::newRow("link") << int(ClipKind::link) << "https://example.org" << colorFromHex("#0A84FF");
        QTest::newRow("code") << int(ClipKind::code) << "int main() {}" << colorFromHex("#BF5AF2");
        QTest::newRow("colour") << int(ClipKind::color) << "#12AB34" << colorFromHex("#12AB34");
        QTest::newRow("colour without #") << int(ClipKind::color) << "FF8000" << colorFromHex("#FF8000");
    }
    void badgesTellTheKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QColor, background);
        ClipboardHost host;
        host.fill({entry(ClipKind(kind), text)});
        ClipboardRow* row = host.row(0);
        const QRectF badge = row->badgeRect();
        // Near the top edge's middle: the badge's own colour, away from its letter or symbol.
        const QRgb pixel = host.picture(row).pixel(int(badge.center().x()), int(badge.top() + 2));
        // Each channel may differ from the expected colour by up to 2.
        QVERIFY2(std::abs(qRed(pixel) - background.red()) <= 2 && std::abs(qGreen(pixel) - background.green()) <= 2
                     && std::abs(qBlue(pixel) - background.blue()) <= 2,
                 qPrintable(QColor(pixel).name()));
        // A colour badge must also match exactly at its centre, not just near its edge.
        if (ClipKind(kind) == ClipKind::color) {
            const QRgb centre = host.picture(row).pixel(badge.center().toPoint());
            QCOMPARE(QColor(centre), background);
        }
    }

    void anImageEntryShowsItsPictureOrPurple()
    {
        ClipboardHost host;
        QImage quarters(2, 2, QImage::Format_RGB32);
        quarters.setPixel(0, 0, qRgb(255, 0, 0));
        quarters.setPixel(1, 0, qRgb(0, 255, 0));
        quarters.setPixel(0, 1, qRgb(0, 0, 255));
        quarters.setPixel(1, 1, qRgb(255, 255, 0));
        // Three rows: row 0 holds a valid 2×2 PNG, row 1 holds bytes that are not an image, and
        // row 2 holds no bytes at all.
        host.fill({entry(ClipKind::image, "Image", encodedImage(quarters)),
                   entry(ClipKind::image, "Image", QByteArray("not a png")), entry(ClipKind::image, "Image")});
        const QColor purple = colorFromHex(QStringLiteral("#BF5AF2"));
        ClipboardRow* picture = host.row(0);
        QCOMPARE(picture->shownPreview(), QStringLiteral("Image"));
        // Decoded off the main thread, then drawn: the top-left quarter is red.
        QTRY_VERIFY(ClipBadgeImages::shared().state(picture->item().id, 27) == ClipBadgeImages::State::ready);
        const QRectF badge = picture->badgeRect();
        // Seven pixels in from the top-left and from the bottom-right corners of the badge. Each
        // point lands inside the scaled-up quarter for that corner: red at top left, yellow at
        // bottom right.
        const QRgb topLeft = host.picture(picture).pixel(int(badge.left() + 7), int(badge.top() + 7));
        QVERIFY2(qRed(topLeft) > 200 && qGreen(topLeft) < 60 && qBlue(topLeft) < 60, qPrintable(QColor(topLeft).name()));
        const QRgb bottomRight = host.picture(picture).pixel(int(badge.right() - 7), int(badge.bottom() - 7));
        QVERIFY(qRed(bottomRight) > 200 && qGreen(bottomRight) > 200 && qBlue(bottomRight) < 60);

        // Only row 1 has bytes to fail on, so only its state is awaited. Both rows, failed and
        // empty, must paint the same purple that the code badge uses.
        for (int index : {1, 2}) {
            ClipboardRow* row = host.row(index);
            if (index == 1)
                QTRY_VERIFY(ClipBadgeImages::shared().state(row->item().id, 27) == ClipBadgeImages::State::failed);
            const QRgb pixel = host.picture(row).pixel(row->badgeRect().center().toPoint());
            QCOMPARE(QColor(pixel), purple);
        }
    }

    void theOpenIslandsReleaseLetsThePicturesGoAndTheRowDecodesAgain()
    {
        ClipboardHost host;
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        host.fill({entry(ClipKind::image, "Image", encodedImage(red)),
                   entry(ClipKind::image, "Image", QByteArray("not a png"))});
        ClipBadgeImages& images = ClipBadgeImages::shared();
        const QUuid picture = host.row(0)->item().id, broken = host.row(1)->item().id;
        QTRY_VERIFY(images.state(picture, 27) == ClipBadgeImages::State::ready);
        QTRY_VERIFY(images.state(broken, 27) == ClipBadgeImages::State::failed);
        // Releasing the shared caches drops the decoded picture, which then reads as unknown. The
        // failed state is kept, so the broken bytes are not decoded again.
        ReleasableCaches::shared().release();
        QCOMPARE(images.state(picture, 27), ClipBadgeImages::State::unknown);
        // Bytes that did not decode are not tried again.
        QCOMPARE(images.state(broken, 27), ClipBadgeImages::State::failed);
        // The image this returns is not used. Painting the row is what asks for the decode again.
        host.picture(host.row(0));
        QTRY_VERIFY(images.state(picture, 27) == ClipBadgeImages::State::ready);
    }

    void decodingKeepsToTheSquareItFills()
    {
        // The picture is 400×100 blue, with a red band 100 wide at x 150–249.
        QImage wide(400, 100, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        for (int x = 150; x < 250; ++x)
            for (int y = 0; y < 100; ++y)
                wide.setPixel(x, y, qRgb(255, 0, 0));
        // Filling the square scales the short side from 100 to 54, a factor of 0.54, so the width
        // becomes 216. The centred crop keeps scaled x 81–135, which is source x 150–250: exactly
        // the red band.
        const std::optional<QImage> square = ClipBadgeImages::decodeSquare(encodedImage(wide), 54);
        QVERIFY(square);
        QCOMPARE(square->size(), QSize(54, 54));
        // Filled and centre-cropped: the red middle quarter fills the square.
        QVERIFY(qRed(square->pixel(27, 27)) > 200);
        // Malformed bytes and empty input both give no image, not an empty one.
        QVERIFY(!ClipBadgeImages::decodeSquare(QByteArray("\x89PNG garbage"), 54));
        QVERIFY(!ClipBadgeImages::decodeSquare(QByteArray(), 54));
    }

    void aOneBitPictureShowsItsOwnColours_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("scale 1") << 27;
        QTest::newRow("scale 2") << 54;
    }
    void aOneBitPictureShowsItsOwnColours()
    {
        QFETCH(int, side);
        const QColor red(220, 20, 20), blue(20, 20, 220);
        // The checks below expect red along the left edge and blue along the right edge, at both
        // sides.
        const QByteArray png = oneBitPng(300, 300, red, blue);
        const std::optional<QImage> square = ClipBadgeImages::decodeSquare(png, side);
        QVERIFY(square);
        QCOMPARE(square->size(), QSize(side, side));
        QVERIFY2(nearColor(square->pixel(2, side / 2), red), qPrintable(QColor(square->pixel(2, side / 2)).name()));
        QVERIFY(nearColor(square->pixel(side - 3, side / 2), blue));

        // And as the row draws it.
        ClipboardHost host;
        // The second half checks the same colours in the painted badge: the decode path and the
        // row's drawing must agree.
        host.fill({entry(ClipKind::image, "Image", png)});
        ClipboardRow* row = host.row(0);
        QTRY_VERIFY(ClipBadgeImages::shared().state(row->item().id, 27) == ClipBadgeImages::State::ready);
        const QRectF badge = row->badgeRect();
        const QImage drawn = host.picture(row);
        QVERIFY(nearColor(drawn.pixel(int(badge.left() + 5), int(badge.center().y())), red));
        QVERIFY(nearColor(drawn.pixel(int(badge.right() - 5), int(badge.center().y())), blue));
    }

    void clickingTheThirdRowCopiesItBackAndMarksIt()
    {
        ClipboardHost host;
        host.fill({entry(ClipKind::text, "one"), entry(ClipKind::text, "two"), entry(ClipKind::text, "three")});
        int picks = 0;
        // The pick callback must run exactly once for one click.
        host.clipboard.onPick = [&] { ++picks; };
        const ClipItem third = host.row(2)->item();
        QCOMPARE(host.row(2)->focusPolicy(), Qt::NoFocus);
        host.click(host.row(2));
        QCOMPARE(picks, 1);
        QCOMPARE(host.fx.fakes.pasteboard.string(), std::optional<QString>(QStringLiteral("three")));
        QCOMPARE(host.clipboard.items->first().id, third.id);
        QCOMPARE(host.row(0)->item().id, third.id);
        QVERIFY(host.row(0)->isCopied());
        QVERIFY(!host.row(1)->isCopied());
        // The green tint behind the row.
        const QRgb tint = host.picture(host.row(0)).pixel(4, host.row(0)->height() / 2);
        QVERIFY(qGreen(tint) > qRed(tint) + 10);
        // After 1.7 seconds of virtual time the mark has faded.
        host.fx.scheduler.advance(1.7);
        QVERIFY(!host.row(0)->isCopied());
    }

    // Timeline: a is marked at t=0 and b at t=1.0. At t=1.7 a's mark would have expired, but b has
    // been marked only 0.7 seconds and keeps it. At t=2.7 b's mark is gone too, so each mark times
    // from its own pick.
    void aSecondPickMovesTheMark()
    {
        ClipboardHost host;
        host.fill({entry(ClipKind::text, "a"), entry(ClipKind::text, "b")});
        host.click(host.row(0)); // a
        host.fx.scheduler.advance(1.0);
        host.click(host.row(1)); // b, now on top
        QCOMPARE(host.row(0)->item().text, QStringLiteral("b"));
        QVERIFY(host.row(0)->isCopied());
        QVERIFY(!host.row(1)->isCopied());
        host.fx.scheduler.advance(0.7); // a's time is up; b's mark stays
        QVERIFY(host.row(0)->isCopied());
        host.fx.scheduler.advance(1.0);
        QVERIFY(!host.row(0)->isCopied());
    }

    void clearEmptiesTheListAndNothingElse()
    {
        ClipboardHost host;
        host.fill({entry(ClipKind::text, "a"), entry(ClipKind::text, "b")});
        // Measured before clearing. The empty facet must then ask for less height than this.
        const int filled = host.view->heightForWidth(410);
        // The pick sets a mark and writes once to the pasteboard. Clear must leave both the mark
        // and the write count as they are.
        host.click(host.row(1));
        const std::optional<QUuid> marked = host.clipboard.copiedID();
        const int writes = host.fx.fakes.pasteboard.writeCount();
        QTest::mouseClick(host.view->windowHandle(), Qt::LeftButton, {}, host.view->clearButton()->geometry().center());
        QVERIFY(host.clipboard.items->isEmpty());
        QCOMPARE(host.clipboard.copiedID(), marked);
        QCOMPARE(host.fx.fakes.pasteboard.writeCount(), writes);
        QVERIFY(host.view->showsEmptyText());
        QVERIFY(host.view->heightForWidth(410) < filled);
    }

    void previewsAreOnePlainLine()
    {
        ClipboardHost host;
        const QString markup = QStringLiteral("<img src=\"/tmp/x.png\"> & <b>b</b>");
        host.fill({entry(ClipKind::text, "first line\nsecond line"),
                   entry(ClipKind::text, QString(300, u'w')), entry(ClipKind::code, markup)});
        // Only the first line is kept, followed by an ellipsis.
        QCOMPARE(host.row(0)->shownPreview(), QStringLiteral("first line\u2026"));
        const QString cut = host.row(1)->shownPreview();
        // A 300-character line is cut and ends in an ellipsis.
        QVERIFY(cut.endsWith(QChar(0x2026)) && cut.size() < 300);
        // Markup is shown character for character. Nothing is parsed or loaded from it.
        QCOMPARE(host.row(2)->shownPreview(), markup);
        // Nothing that could read markup is in the facet: every text is painted.
        QVERIFY(host.view->findChildren<QLabel*>().isEmpty());
        // Every row the same height, whatever its text.
        QCOMPARE(host.row(0)->height(), host.row(1)->height());
    }

    // An entry of a megabyte shows a cut line; one that reorders itself reads as it is stored.
    // The history keeps each entry as it was copied.
    void hostileEntriesShowBoundedAndInStoredOrder()
    {
        ClipboardHost host;
        // 1 << 20 is 1,048,576 characters.
        const QString megabyte(1 << 20, u'W');
        const QString disguised = QStringLiteral("invoice\u202Efdp.exe");
        host.fill({entry(ClipKind::text, megabyte), entry(ClipKind::text, disguised)});
        const QString cut = host.row(0)->shownPreview();
        // The preview must be a true prefix of the text plus one ellipsis. The QVERIFY2 message
        // prints its last 20 characters.
        QVERIFY2(cut.endsWith(QChar(0x2026)) && megabyte.startsWith(cut.chopped(1)), qPrintable(cut.right(20)));
        // The preview drops the U+202E character, so the text reads in its stored order.
        QCOMPARE(host.row(1)->shownPreview(), QStringLiteral("invoicefdp.exe"));
        QCOMPARE(host.clipboard.items().at(0).text, megabyte);
        QCOMPARE(host.clipboard.items().at(1).text, disguised);
    }
};

// QTEST_MAIN gives a full application, which the facet's widgets need.
QTEST_MAIN(ClipboardPopoverTest)
#include "tst_clipboardpopover.moc"
