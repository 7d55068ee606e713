/*
 * Tests ClipboardController against a FakePasteboard and a VirtualScheduler, so the clipboard only
 * changes when a test copies and time only passes when a test calls advance. Each test builds a
 * Fixture and drives the controller in one of two ways: by calling poll() directly, or by calling
 * start() and advancing the scheduler so the poll timer fires. Image conversion runs on a real
 * worker thread, so those tests wait in real time with QTRY macros or waitUntilWorkersIdle. The
 * fake can also report changes, hold and answer reads, and count reads and writes, which lets
 * tests check when the controller looks at the clipboard and what it writes back.
 */
#include "controllers/ClipboardController.h"
#include "core/VirtualScheduler.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "support/ClipTexts.h"
#include "support/WorkersIdle.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

// Needed so that QTest::addColumn<ClipKind> and QFETCH can carry the enum through QVariant in the
// classification data table.
Q_DECLARE_METATYPE(ClipKind)

namespace {
// A one-colour ARGB32 image. The 4x3 default converts quickly, and tests pass a large size when
// the conversion should still be running on the worker while the test acts.
QImage solidImage(QColor color, QSize size = {4, 3})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}
} // namespace

class ClipboardControllerTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // The members are declared in this order so that the controller is built after the
        // pasteboard and scheduler it is given, and destroyed before them.
        FakePasteboard pasteboard;
        VirtualScheduler scheduler;
        ClipboardController controller{pasteboard, scheduler};

        // Polls once, straight away, without the timer. Tests check the history right after this
        // call, so unless the fake is holding reads, the read finishes inside poll().
        void copyAndPoll(const QString& text)
        {
            pasteboard.copyText(text);
            controller.poll();
        }
        /// Polls and waits for an image's conversion, which runs on a worker.
        void pollAndConvert()
        {
            controller.poll();
            // Virtual time cannot speed up the worker thread, so this waits in real time, for up
            // to LoadedMachine::waitMs.
            QTRY_VERIFY_WITH_TIMEOUT(!controller.isReading(), LoadedMachine::waitMs);
        }
    };

private slots:
    void classifiesByTheFirstRuleThatHolds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ClipKind>("kind");
        QTest::newRow("https") << "https://example.org/a;b" << ClipKind::link;
        QTest::newRow("http") << "http://x" << ClipKind::link;
        QTest::newRow("capital prefix") << "HTTPS://EXAMPLE.ORG" << ClipKind::text;
        QTest::newRow("colour with hash") << "#A1B2C3" << ClipKind::color;
        QTest::newRow("colour without hash") << "a1b2c3" << ClipKind::color;
        QTest::newRow("five digits") << "#A1B2C" << ClipKind::text;
        QTest::newRow("seven digits") << "#A1B2C3D" << ClipKind::text;
        QTest::newRow("two hashes") << "##A1B2C3" << ClipKind::text;
        // classify does not trim its input here, so the trailing newline stops this from being a
        // colour.
        QTest::newRow("newline after colour") << "#A1B2C3\n" << ClipKind::text;
        QTest::newRow("not hex") << "#G1B2C3" << ClipKind::text;
        QTest::newRow("semicolon") << "let x = 1;" << ClipKind::code;
        QTest::newRow("call") << "f()" << ClipKind::code;
        QTest::newRow("arrow") << "a => b" << ClipKind::code;
        QTest::newRow("brace") << "{" << ClipKind::code;
        QTest::newRow("and") << "a && b" << ClipKind::code;
        QTest::newRow("plain") << "hello world" << ClipKind::text;
        QTest::newRow("one ampersand") << "salt & pepper" << ClipKind::text;
    }
    void classifiesByTheFirstRuleThatHolds()
    {
        QFETCH(QString, text);
        // QTEST compares the result with the row's "kind" column.
        QTEST(ClipboardController::classify(text), "kind");
    }

    // Stored text is trimmed, so "  hello \n" becomes "hello". Text that is blank after trimming
    // records nothing, and so does a copy with no content. The entry's time is wallNow() because
    // the virtual clock never moves in this test.
    void recordsTrimmedTextAndNothingForBlankContent()
    {
        Fixture f;
        f.controller.start();
        f.copyAndPoll(QStringLiteral("  hello \n"));
        QCOMPARE(clipTexts(f.controller.items()), QStringList{"hello"});
        QCOMPARE(f.controller.items->first().kind, ClipKind::text);
        QVERIFY(!f.controller.items->first().imagePNG);
        QCOMPARE(f.controller.items->first().time, f.scheduler.wallNow());

        f.copyAndPoll(QStringLiteral(" \n\t "));
        QCOMPARE(f.controller.items->size(), 1);
        f.pasteboard.copyNothing();
        f.controller.poll();
        QCOMPARE(f.controller.items->size(), 1);
    }

    // Entries are listed newest first. A copy is dropped only when it equals the current top
    // entry, so A, A, B, A gives three entries.
    void dropsOnlyARepeatOfTheTopEntry()
    {
        Fixture f;
        for (const char* text : {"A", "A", "B", "A"})
            f.copyAndPoll(QString::fromLatin1(text));
        QCOMPARE(clipTexts(f.controller.items()), (QStringList{"A", "B", "A"}));
    }

    // Nine copies leave the eight newest, which shows a default limit of 8. Lowering the limit to
    // 3 trims the list at once, and each new copy then pushes the oldest one out.
    void keepsTheNewestEntriesUpToTheLimit()
    {
        Fixture f;
        for (int i = 1; i <= 9; ++i)
            f.copyAndPoll(QString::number(i));
        QCOMPARE(clipTexts(f.controller.items()), (QStringList{"9", "8", "7", "6", "5", "4", "3", "2"}));

        f.controller.configure(3, true, 0.8);
        QCOMPARE(clipTexts(f.controller.items()), (QStringList{"9", "8", "7"}));
        f.copyAndPoll(QStringLiteral("10"));
        QCOMPARE(clipTexts(f.controller.items()), (QStringList{"10", "9", "8"}));
    }

    // A zero or negative size is applied as 1. Other sizes are applied unchanged.
    void historySizeIsAtLeastOne_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("applied");
        QTest::newRow("zero") << qint64(0) << qint64(1);
        QTest::newRow("negative") << qint64(-5) << qint64(1);
        QTest::newRow("one") << qint64(1) << qint64(1);
        QTest::newRow("large") << qint64(500) << qint64(500);
    }
    void historySizeIsAtLeastOne()
    {
        QFETCH(qint64, size);
        Fixture f;
        f.copyAndPoll(QStringLiteral("old"));
        f.copyAndPoll(QStringLiteral("new"));
        f.controller.configure(size, true, 0.8);
        QTEST(f.controller.maxItems(), "applied");
        QCOMPARE(f.controller.items->first().text, QStringLiteral("new"));
        // After clamping to 1, only the newer of the two entries, "new", remains.
        QCOMPARE(f.controller.items->size(), std::min<qint64>(2, f.controller.maxItems()));
    }

    // Each of these formats, offered next to the text, marks a copy as sensitive.
    void sensitiveMarkers_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::newRow("concealed") << "org.nspasteboard.ConcealedType";
        QTest::newRow("transient") << "org.nspasteboard.TransientType";
        QTest::newRow("generated") << "org.nspasteboard.AutoGeneratedType";
        QTest::newRow("password manager") << "x-kde-passwordManagerHint";
        QTest::newRow("password manager, typed") << "text/x-kde-passwordManagerHint";
    }
    // With skipping on, which is the default, the copy is dropped on its formats alone: readCount
    // stays 0, so the content is never fetched. The skipped change still counts as seen, so
    // switching skipping off afterwards finds nothing new. Only a fresh copy is then recorded,
    // marked as sensitive.
    void sensitiveMarkers()
    {
        QFETCH(QString, marker);
        Fixture f;
        f.pasteboard.copyText(QStringLiteral("hunter2"), {marker});
        f.controller.poll();
        QVERIFY(f.controller.items->isEmpty());
        QCOMPARE(f.pasteboard.readCount(), 0);

        // Skipped for good: turning the switch off does not bring that change back.
        f.controller.configure(8, false, 0.8);
        f.controller.poll();
        QVERIFY(f.controller.items->isEmpty());

        f.pasteboard.copyText(QStringLiteral("hunter2"), {marker});
        f.controller.poll();
        QCOMPARE(clipTexts(f.controller.items()), QStringList{"hunter2"});
        QVERIFY(f.controller.items->first().sensitive);
    }

    // With skipping off, an unrelated extra format such as text/html does not mark the entry as
    // sensitive.
    void anOrdinaryCopyIsNotMarkedSensitive()
    {
        Fixture f;
        f.controller.configure(8, false, 0.8);
        f.pasteboard.copyText(QStringLiteral("plain"), {QStringLiteral("text/html")});
        f.controller.poll();
        QVERIFY(!f.controller.items->first().sensitive);
    }

    // start() treats what is already on the clipboard as seen, so only a copy made afterwards is
    // recorded, at the next 0.8 s tick.
    void startTakesWhatIsThereAsSeen()
    {
        Fixture f;
        f.pasteboard.copyText(QStringLiteral("before launch"));
        f.controller.start();
        f.scheduler.advance(2.0);
        QVERIFY(f.controller.items->isEmpty());
        f.pasteboard.copyText(QStringLiteral("after"));
        f.scheduler.advance(0.8);
        QCOMPARE(clipTexts(f.controller.items()), QStringList{"after"});
    }

    // 8 s at the default 0.8 s interval gives 10 ticks, plus one change-count read made by
    // start(). Because the count never moves, the content itself is never read.
    void aPollReadsNothingUntilTheCountMoves()
    {
        Fixture f;
        f.pasteboard.copyText(QStringLiteral("x"));
        f.controller.start();
        f.scheduler.advance(8.0);
        QCOMPARE(f.pasteboard.readCount(), 0);
        QCOMPARE(f.pasteboard.changeCountReads(), 1 + 10);
    }

    // stop() cancels the timer and leaves the list unchanged. A later start() takes the current
    // clipboard as seen, so "while stopped" is never recorded.
    void stopEndsPollingAndKeepsTheHistory()
    {
        Fixture f;
        f.controller.start();
        f.pasteboard.copyText(QStringLiteral("kept"));
        f.scheduler.advance(0.8);
        f.controller.stop();
        QVERIFY(!f.controller.isPolling());
        f.pasteboard.copyText(QStringLiteral("while stopped"));
        f.scheduler.advance(5.0);
        QCOMPARE(clipTexts(f.controller.items()), QStringList{"kept"});

        // Restarting ignores what was copied while off.
        f.controller.start();
        f.scheduler.advance(5.0);
        QCOMPARE(clipTexts(f.controller.items()), QStringList{"kept"});
    }

    // Two identical red images produce the same PNG bytes, so the second counts as a repeat of the
    // top entry. The blue one is new, which leaves two entries, each labelled "Image" and starting
    // with the PNG signature.
    void imagesAreRecordedAsPngAndComparedByTheirBytes()
    {
        Fixture f;
        f.pasteboard.copyImage(solidImage(Qt::red));
        f.pollAndConvert();
        f.pasteboard.copyImage(solidImage(Qt::red));
        f.pollAndConvert();
        f.pasteboard.copyImage(solidImage(Qt::blue));
        f.pollAndConvert();
        const QList<ClipItem> items = f.controller.items();
        QCOMPARE(items.size(), 2);
        for (const ClipItem& item : items) {
            QCOMPARE(item.kind, ClipKind::image);
            QCOMPARE(item.text, QStringLiteral("Image"));
            QVERIFY(item.imagePNG && item.imagePNG->startsWith("\x89PNG"));
        }
        QImage top;
        QVERIFY(top.loadFromData(*items.first().imagePNG, "PNG"));
        QCOMPARE(top.pixelColor(0, 0), QColor(Qt::blue));
    }

    // A large picture takes a while to encode: the poll comes back at once, the entry arrives when
    // its PNG is ready, and a copy made meanwhile is read after it, so it lands above it.
    void anImageBecomesOneEntryWithItsPngWhenTheConversionEnds()
    {
        Fixture f;
        f.pasteboard.copyImage(solidImage(Qt::red, {1600, 1200}));
        f.controller.poll();
        QVERIFY(f.controller.isReading());
        QVERIFY(f.controller.items->isEmpty());
        f.pasteboard.copyText(QStringLiteral("copied while converting"));
        f.controller.poll();
        QTRY_VERIFY(!f.controller.isReading());
        QCOMPARE(f.controller.items->size(), 1);
        const ClipItem image = f.controller.items->first();
        QCOMPARE(image.kind, ClipKind::image);
        QImage decoded;
        QVERIFY(image.imagePNG && decoded.loadFromData(*image.imagePNG, "PNG"));
        QCOMPARE(decoded.size(), QSize(1600, 1200));
        QCOMPARE(decoded.pixelColor(800, 600), QColor(Qt::red));

        f.controller.poll();
        QCOMPARE(clipTexts(f.controller.items()), (QStringList{"copied while converting", "Image"}));
        // The same picture again right after it is a repeat, even converted anew.
        f.pasteboard.copyImage(solidImage(Qt::red, {1600, 1200}));
        f.pollAndConvert();
        f.pasteboard.copyImage(solidImage(Qt::red, {1600, 1200}));
        f.pollAndConvert();
        QCOMPARE(f.controller.items->size(), 3);
    }

    // The conversion started before stop() finishes after the restart, and its result is
    // discarded. The text copied in between was taken as seen by start(), so the history stays
    // empty.
    void aConversionThatEndsAfterAStopIsDropped()
    {
        Fixture f;
        f.controller.start();
        f.pasteboard.copyImage(solidImage(Qt::blue, {800, 600}));
        f.controller.poll();
        f.controller.stop();
        f.pasteboard.copyText(QStringLiteral("after the restart"));
        f.controller.start(); // what the clipboard holds now is taken as seen
        QVERIFY(waitUntilWorkersIdle()); // the conversion has ended, and its answer has come back
        QVERIFY(f.controller.items->isEmpty());
        QVERIFY(!f.controller.isReading());
    }

    // When text and an image are both offered, non-blank text wins. An image with no text that
    // cannot be read records nothing. Blank text falls through to the image, which becomes the
    // second entry.
    void textWinsOverAnImageAndAnUnreadableImageRecordsNothing()
    {
        Fixture f;
        f.pasteboard.copy({"text/plain", "image/png"}, QStringLiteral("caption"), solidImage(Qt::green));
        f.controller.poll();
        QCOMPARE(f.controller.items->first().kind, ClipKind::text);

        f.pasteboard.copy({"image/png"}, std::nullopt, QImage());
        f.controller.poll();
        f.pasteboard.copy({"text/plain", "image/png"}, QStringLiteral("   "), solidImage(Qt::green));
        f.pollAndConvert();
        QCOMPARE(f.controller.items->size(), 2);
        QCOMPARE(f.controller.items->first().kind, ClipKind::image);
    }

    // The three copies are made by direct polls. start() and 10 s of ticks then run the timer over
    // a clipboard that has not changed.
    void pickCopiesBackMovesToTopAndMarksForAWhile()
    {
        Fixture f;
        for (const char* text : {"one", "two", "three"})
            f.copyAndPoll(QString::fromLatin1(text));
        int picks = 0;
        f.controller.onPick = [&] { ++picks; };
        f.controller.start();
        f.scheduler.advance(10.0);

        const ClipItem third = f.controller.items->at(2);
        // pick() writes the entry back, moves the same id to the top with the current time, marks
        // it as copied and calls onPick once. Because the entry is not sensitive, no
        // password-manager hint is written.
        f.controller.pick(third);
        QCOMPARE(f.pasteboard.lastWrite().text, std::optional<QString>("one"));
        QVERIFY(!f.pasteboard.lastWrite().formats.contains(ClipboardController::passwordManagerHint));
        QCOMPARE(clipTexts(f.controller.items()), (QStringList{"one", "three", "two"}));
        QCOMPARE(f.controller.items->first().id, third.id);
        QCOMPARE(f.controller.items->first().time, f.scheduler.wallNow());
        QVERIFY(f.controller.items->first().time > third.time);
        QCOMPARE(f.controller.copiedID(), std::optional<QUuid>(third.id));
        QCOMPARE(picks, 1);

        // The copied mark lasts 1.6 s: it is still set after 1.59 s and cleared after another 0.01
        // s.
        f.scheduler.advance(1.59);
        QCOMPARE(f.controller.copiedID(), std::optional<QUuid>(third.id));
        f.scheduler.advance(0.01);
        QVERIFY(!f.controller.copiedID());

        // The program's own write is not captured; the next outside copy is.
        QCOMPARE(f.controller.items->size(), 3);
        f.pasteboard.copyText(QStringLiteral("four"));
        f.scheduler.advance(0.8);
        QCOMPARE(f.controller.items->first().text, QStringLiteral("four"));
        QCOMPARE(picks, 1);
    }

    // Each pick schedules its own end for its mark. a is picked at t=0 and b at t=1.0. When a's
    // end fires at t=1.6 it must leave b's mark alone, and b's mark ends at t=2.6.
    void aSecondPickKeepsItsOwnMark()
    {
        Fixture f;
        f.copyAndPoll(QStringLiteral("a"));
        f.copyAndPoll(QStringLiteral("b"));
        const ClipItem a = f.controller.items->at(1);
        const ClipItem b = f.controller.items->at(0);
        f.controller.pick(a);
        f.scheduler.advance(1.0);
        f.controller.pick(b);
        f.scheduler.advance(0.6); // a's task ends, b's mark stays
        QCOMPARE(f.controller.copiedID(), std::optional<QUuid>(b.id));
        f.scheduler.advance(1.0);
        QVERIFY(!f.controller.copiedID());
    }

    // The list can be assigned directly. A pick of an entry that is no longer listed still writes
    // to the clipboard and sets the mark, and it does not put the entry back into the list.
    void pickingAnEntryNoLongerListedStillCopies()
    {
        Fixture f;
        f.copyAndPoll(QStringLiteral("gone"));
        const ClipItem gone = f.controller.items->first();
        f.controller.items = QList<ClipItem>{};
        f.controller.pick(gone);
        QCOMPARE(f.pasteboard.lastWrite().text, std::optional<QString>("gone"));
        QVERIFY(f.controller.items->isEmpty());
        QCOMPARE(f.controller.copiedID(), std::optional<QUuid>(gone.id));
    }

    // However the entry was marked on the way in (here the concealed type), it is written back
    // with the password-manager hint set to "secret".
    void aSensitiveEntryGoesBackWithItsMarker()
    {
        Fixture f;
        f.controller.configure(8, false, 0.8);
        f.pasteboard.copyText(QStringLiteral("s3cret"), {QStringLiteral("org.nspasteboard.ConcealedType")});
        f.controller.poll();
        f.controller.pick(f.controller.items->first());
        const FakePasteboard::Written& written = f.pasteboard.lastWrite();
        QCOMPARE(written.text, std::optional<QString>("s3cret"));
        QCOMPARE(written.data.value(ClipboardController::passwordManagerHint), QByteArray("secret"));
    }

    // The write carries only image/png, holding the stored bytes. written.image decoding to 7x5
    // magenta shows that those bytes are a valid PNG of the original picture.
    void pickOfAnImageOffersItsStoredPngBytesOnly()
    {
        Fixture f;
        f.pasteboard.copyImage(solidImage(Qt::magenta, {7, 5}));
        f.pollAndConvert();
        const ClipItem picked = f.controller.items->first();
        f.controller.pick(picked);
        const FakePasteboard::Written& written = f.pasteboard.lastWrite();
        // No image for Qt to encode again at every paste: the bytes as they were stored.
        QCOMPARE(written.formats, QStringList{"image/png"});
        QCOMPARE(written.data.value("image/png"), *picked.imagePNG);
        QCOMPARE(written.image.size(), QSize(7, 5));
        QCOMPARE(written.image.pixelColor(3, 2), QColor(Qt::magenta));
        QVERIFY(!written.text);
    }

    // Rows: no bytes at all, bytes that start with the PNG signature but do not decode, and an
    // empty array.
    void pickOfAnUndecodableImageLeavesTheClipboardAlone_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("png");
        QTest::newRow("no bytes") << std::optional<QByteArray>();
        QTest::newRow("not png") << std::optional<QByteArray>(QByteArray("\x89PNG broken", 11));
        QTest::newRow("empty") << std::optional<QByteArray>(QByteArray());
    }
    // insert() puts the broken entry on top. Picking it must write nothing, leave the change count
    // and the user's text as they were, set no mark, skip onPick and leave the entry where it is.
    void pickOfAnUndecodableImageLeavesTheClipboardAlone()
    {
        QFETCH(std::optional<QByteArray>, png);
        Fixture f;
        f.copyAndPoll(QStringLiteral("user's text"));
        ClipItem broken{QUuid::createUuid(), ClipKind::image, QStringLiteral("Image"), png, f.scheduler.wallNow()};
        f.controller.insert(broken);
        int picks = 0;
        f.controller.onPick = [&] { ++picks; };
        const qint64 count = f.pasteboard.changeCount();

        f.controller.pick(broken);
        QCOMPARE(f.pasteboard.writeCount(), 0);
        QCOMPARE(f.pasteboard.changeCount(), count);
        QCOMPARE(f.pasteboard.string(), std::optional<QString>("user's text"));
        QVERIFY(!f.controller.copiedID());
        QCOMPARE(picks, 0);
        QCOMPARE(f.controller.items->first().id, broken.id);
    }

    // 0.8005 is reported as 0.8. Changing the interval while the timer runs restarts it: after the
    // change at t=0.5, the next look comes a full 1.0 s later and not at the old 0.8 s tick. While
    // stopped, configure leaves polling off, and start() then uses the stored 2.0 s.
    void intervalChangesRestartOnlyARunningPoll()
    {
        Fixture f;
        f.controller.start();
        f.controller.configure(8, true, 0.8005);
        QCOMPARE(f.controller.pollInterval(), 0.8);
        f.scheduler.advance(0.5);
        f.controller.configure(8, true, 1.0);
        QCOMPARE(f.controller.pollInterval(), 1.0);
        const int before = f.pasteboard.changeCountReads();
        f.scheduler.advance(0.99);
        QCOMPARE(f.pasteboard.changeCountReads(), before);
        f.scheduler.advance(0.01);
        QCOMPARE(f.pasteboard.changeCountReads(), before + 1);

        f.controller.stop();
        f.controller.configure(8, true, 2.0);
        QVERIFY(!f.controller.isPolling());
        f.controller.start();
        const int started = f.pasteboard.changeCountReads();
        f.scheduler.advance(2.0);
        QCOMPARE(f.pasteboard.changeCountReads(), started + 1);
    }

    // Zero and negative intervals give 80 looks in 4 s, that is one every 0.05 s. NaN and infinity
    // leave the 0.8 s default, so 5 looks. A huge interval gives none within 4 s.
    void aStoredIntervalNeverSpinsThePoll_data()
    {
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("pollsInFourSeconds");
        QTest::newRow("zero") << 0.0 << 80;
        QTest::newRow("negative") << -5.0 << 80;
        QTest::newRow("NaN keeps the default") << std::nan("") << 5;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 5;
        QTest::newRow("huge") << 1e12 << 0;
    }
    void aStoredIntervalNeverSpinsThePoll()
    {
        QFETCH(double, interval);
        Fixture f;
        f.controller.configure(8, true, interval);
        f.controller.start();
        const int before = f.pasteboard.changeCountReads();
        f.scheduler.advance(4.0);
        QTEST(f.pasteboard.changeCountReads() - before, "pollsInFourSeconds");
    }

    void clearingTheHistoryKeepsTheMarkAndThePoll()
    {
        Fixture f;
        f.controller.start();
        f.pasteboard.copyText(QStringLiteral("x"));
        f.scheduler.advance(0.8);
        f.controller.pick(f.controller.items->first());
        f.controller.items = QList<ClipItem>{};
        QVERIFY(f.controller.copiedID());
        QVERIFY(f.controller.isPolling());
        f.scheduler.advance(1.6);
        QVERIFY(!f.controller.copiedID());
        QVERIFY(f.controller.items->isEmpty());
    }

    // With change reports on, start() watches instead of running a timer, so nothing is scheduled
    // and 60 s costs only the one read made by start().
    void noTimerRunsWhileNothingChanges()
    {
        Fixture f;
        f.pasteboard.reportChanges();
        f.pasteboard.copyText(QStringLiteral("before launch"));
        f.controller.start();
        QVERIFY(f.controller.isWatching());
        QVERIFY(!f.controller.isPolling());
        QCOMPARE(f.scheduler.pendingCount(), 0);
        f.scheduler.advance(60.0);
        QCOMPARE(f.pasteboard.changeCountReads(), 1);

        // A change runs the timer until a look finds nothing new.
        f.pasteboard.copyText(QStringLiteral("copied"));
        QVERIFY(f.controller.isPolling());
        // The first tick records the copy and keeps the timer running. The second finds no change
        // and stops it, leaving nothing scheduled.
        f.scheduler.advance(0.8);
        QCOMPARE(clipTexts(f.controller.items()), QStringList{"copied"});
        QVERIFY(f.controller.isPolling());
        f.scheduler.advance(0.8);
        QVERIFY(!f.controller.isPolling());
        QCOMPARE(f.scheduler.pendingCount(), 0);

        f.controller.stop();
        f.pasteboard.copyText(QStringLiteral("while stopped"));
        QVERIFY(!f.controller.isPolling());
        QCOMPARE(f.scheduler.pendingCount(), 0);
    }

    // Copy times are seconds after start(). With a 0.8 s interval, ticks fall at 0.8, 1.6, 2.4 and
    // 3.2. In "close to a tick", copy 0 is taken at 1.6, copy 1 is overwritten before 2.4 where
    // copy 2 is taken, and copy 3 is taken at 3.2.
    void capturesComeWhenATimerRunningAllAlongWouldHaveTakenThem_data()
    {
        QTest::addColumn<QList<double>>("copyTimes");
        QTest::addColumn<double>("interval");
        QTest::newRow("one copy") << QList<double>{0.3} << 0.8;
        QTest::newRow("two copies in one interval") << QList<double>{0.3, 0.5} << 0.8;
        QTest::newRow("after a long quiet") << QList<double>{37.05, 37.1, 200.9} << 0.8;
        QTest::newRow("close to a tick") << QList<double>{1.55, 1.62, 2.39, 2.41} << 0.8;
        QTest::newRow("slow poll") << QList<double>{0.2, 2.9, 3.2, 11.0} << 2.5;
    }
    // The same copies are run once with a plain timer and once with change reports. Entries and
    // their times must match exactly, so a timer started by a change has to keep the phase of one
    // that had run since start(). The final 3 intervals give the last copy time to be taken.
    void capturesComeWhenATimerRunningAllAlongWouldHaveTakenThem()
    {
        QFETCH(QList<double>, copyTimes);
        QFETCH(double, interval);
        auto captures = [&](bool reportChanges) {
            Fixture f;
            if (reportChanges)
                f.pasteboard.reportChanges();
            f.controller.configure(8, true, interval);
            f.controller.start();
            double now = 0;
            for (int i = 0; i < copyTimes.size(); ++i) {
                f.scheduler.advance(copyTimes[i] - now);
                now = copyTimes[i];
                f.pasteboard.copyText(QString::number(i));
            }
            f.scheduler.advance(3 * interval);
            QList<QPair<QString, QDateTime>> taken;
            for (const ClipItem& item : f.controller.items())
                taken.append({item.text, item.time});
            return taken;
        };
        const auto polled = captures(false);
        QVERIFY(!polled.isEmpty());
        QCOMPARE(captures(true), polled);
    }

    void anIntervalChangeRestartsTheRhythmEvenWhenIdle()
    {
        Fixture f;
        f.pasteboard.reportChanges();
        f.controller.start();
        f.scheduler.advance(0.5);
        // Configuring at t=0.5 puts ticks at 1.5 and 2.5. The copy made at t=1.7 is therefore
        // still missing at 2.45 and recorded by 2.55.
        f.controller.configure(8, true, 1.0);
        QVERIFY(!f.controller.isPolling());
        // Ticks now fall 1.0 s apart from here: the copy is taken 0.8 s after it was made.
        f.scheduler.advance(1.2);
        f.pasteboard.copyText(QStringLiteral("x"));
        f.scheduler.advance(0.75);
        QVERIFY(f.controller.items->isEmpty());
        f.scheduler.advance(0.1);
        QCOMPARE(clipTexts(f.controller.items()), QStringList{"x"});
    }

    void thePollLooksNoFurtherWhileAReadIsOut()
    {
        Fixture f;
        f.pasteboard.reportChanges();
        // Reads stay unanswered until the test calls answerRead or failRead.
        f.pasteboard.holdReads();
        f.controller.start();
        f.pasteboard.copyText(QStringLiteral("first"));
        f.scheduler.advance(0.8);
        QVERIFY(f.controller.isReading());
        QCOMPARE(f.pasteboard.readRequests(), 1);

        // Copies while the owner takes its time: no second read, and the timer keeps going.
        f.pasteboard.copyText(QStringLiteral("second"));
        f.scheduler.advance(4.0);
        QCOMPARE(f.pasteboard.readRequests(), 1);
        QVERIFY(f.controller.isPolling());

        f.pasteboard.answerRead();
        QVERIFY(!f.controller.isReading());
        // The held read is answered with what the clipboard holds when it answers, so "second" is
        // recorded and "first" never appears.
        QCOMPARE(clipTexts(f.controller.items()), QStringList{"second"});
        // The change made during the read is looked at once more.
        f.scheduler.advance(0.8);
        QCOMPARE(f.pasteboard.readRequests(), 2);
        f.pasteboard.answerRead();
        f.scheduler.advance(1.6);
        QVERIFY(!f.controller.isPolling());
        // The second read finds "second" again, a repeat of the top entry, so nothing is added and
        // the timer stops after a quiet tick.
        QCOMPARE(clipTexts(f.controller.items()), QStringList{"second"});
    }

    void aReadThatTimesOutLeavesTheHistoryAndTheNextChangeIsRead()
    {
        Fixture f;
        f.pasteboard.reportChanges();
        f.pasteboard.holdReads();
        f.controller.start();
        f.copyAndPoll(QStringLiteral("kept"));
        f.pasteboard.answerRead();

        f.pasteboard.copyText(QStringLiteral("owner went silent"));
        f.scheduler.advance(0.8);
        // A failed read adds nothing, and its change still counts as seen, so no further request
        // is made and the timer stops.
        f.pasteboard.failRead();
        QCOMPARE(clipTexts(f.controller.items()), QStringList{"kept"});
        // Not asked again for the same change.
        f.scheduler.advance(5.0);
        QCOMPARE(f.pasteboard.readRequests(), 2);
        QVERIFY(!f.controller.isPolling());

        f.pasteboard.copyText(QStringLiteral("next"));
        f.scheduler.advance(0.8);
        QCOMPARE(f.pasteboard.readRequests(), 3);
        f.pasteboard.answerRead();
        QCOMPARE(clipTexts(f.controller.items()), (QStringList{"next", "kept"}));
    }

    // start() drops the read that was still out, so isReading is false at once. Its late answer is
    // ignored, and a fresh copy is read normally.
    void aReadThatComesBackAfterAStopIsDropped()
    {
        Fixture f;
        f.pasteboard.holdReads();
        f.controller.start();
        f.pasteboard.copyText(QStringLiteral("copied before the switch went off"));
        f.scheduler.advance(0.8);
        f.controller.stop();
        f.controller.start();
        QVERIFY(!f.controller.isReading());
        f.pasteboard.answerRead();
        QVERIFY(f.controller.items->isEmpty());

        f.pasteboard.copyText(QStringLiteral("after"));
        f.scheduler.advance(0.8);
        f.pasteboard.answerRead();
        QCOMPARE(clipTexts(f.controller.items()), QStringList{"after"});
    }

    // The read is sent at t=0.8 and answered at t=1.1. The entry takes the time of the poll.
    void aCaptureTakesTheTimeOfItsPollNotOfTheAnswer()
    {
        Fixture f;
        f.pasteboard.holdReads();
        f.controller.start();
        f.pasteboard.copyText(QStringLiteral("slow"));
        f.scheduler.advance(0.8);
        const QDateTime asked = f.scheduler.wallNow();
        f.scheduler.advance(0.3);
        f.pasteboard.answerRead();
        QCOMPARE(f.controller.items->first().time, asked);
    }

    // The runner's main creates no GUI application, so this pasteboard has no clipboard to use.
    // The write goes nowhere, the change count stays 0, a read answers with empty content, and
    // nothing is recorded.
    void withoutAGuiApplicationTheRealPasteboardIsEmpty()
    {
        QClipboardPasteboard pasteboard;
        VirtualScheduler scheduler;
        ClipboardController controller(pasteboard, scheduler);
        controller.start();
        auto data = std::make_unique<QMimeData>();
        data->setText(QStringLiteral("nowhere to go"));
        pasteboard.write(std::move(data));
        scheduler.advance(2.0);
        QCOMPARE(pasteboard.changeCount(), 0);
        std::optional<PasteboardContent> content;
        pasteboard.read([&](std::optional<PasteboardContent> read) { content = std::move(read); });
        QTRY_VERIFY(content);
        QVERIFY(content->types.isEmpty());
        QVERIFY(!content->text);
        QVERIFY(controller.items->isEmpty());
    }

    // The controller is destroyed while its copied-mark task and poll timer may still be
    // scheduled. Advancing afterwards must not reach it, so the test passes by running to the end.
    void pendingWorkOutlivesNoController()
    {
        FakePasteboard pasteboard;
        VirtualScheduler scheduler;
        auto controller = std::make_unique<ClipboardController>(pasteboard, scheduler);
        controller->start();
        pasteboard.copyText(QStringLiteral("x"));
        scheduler.advance(0.8);
        controller->pick(controller->items->first());
        controller.reset();
        pasteboard.copyText(QStringLiteral("y"));
        scheduler.advance(5.0);
    }
};

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication. This is what leaves
// QClipboardPasteboard without a clipboard in the test above.
QTEST_GUILESS_MAIN(ClipboardControllerTest)
#include "tst_clipboardcontroller.moc"
