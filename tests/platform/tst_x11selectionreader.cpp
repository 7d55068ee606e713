// The X11 clipboard reader against real owners (xclip, a Qt program, an owner that never
// answers) on an X server of this test's own, read on the test's thread.

#include "platform/linux/X11SelectionReader.h"
#include "platform/linux/X11SelectionSession.h"
#include "support/EncodedImage.h"
#include "support/ClipboardOwners.h"
#include "support/PrivateXSession.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <thread>

// A QtTest object whose owners are started through m_owners and stopped by cleanup after every
// test function, so an owner started for one test never answers the next test's read.
class X11SelectionReaderTest : public QObject {
    Q_OBJECT

    ClipboardOwners m_owners;

    /// Starts an owner and waits until it holds the clipboard (it prints a line, or xclip has
    /// taken the selection once its input is read).
    bool startOwner(const QString& program, const QStringList& args, const QByteArray& input = {})
    {
        // When start gives back no process, false is returned at once and the caller's QVERIFY
        // fails without any wait.
        QProcess* owner = m_owners.start(program, args, input);
        if (!owner)
            return false;
        // Owners other than xclip write a line once they hold the clipboard; waitForReadyRead
        // returns true when any output arrives and false after 5000 ms.
        if (program != QLatin1String("xclip"))
            return owner->waitForReadyRead(5000);
        // xclip says nothing; it owns the clipboard once a reader gets an answer from it.
        return QTest::qWaitFor([] {
            // A new session for each poll, read with no stop formats.
            X11SelectionSession session;
            const auto content = X11SelectionReader::readClipboard(session, {});
            // A read with no owner succeeds with an empty type list, so only a non-empty list ends
            // the wait; qWaitFor keeps processing events between polls and gives up after 5000 ms.
            return content && !content->types.isEmpty();
        }, 5000);
    }

    // One read on a fresh session; a format named in stopAt that the owner offers ends the read
    // before any text is fetched.
    static std::optional<PasteboardContent> read(const QStringList& stopAt = {})
    {
        X11SelectionSession session;
        return X11SelectionReader::readClipboard(session, stopAt);
    }

private slots:
    void cleanup()
    {
        m_owners.stopAll();
    }

    void textComesOnlyFromTextFormats_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QString>>("text");
        // UTF8_STRING bytes decode as UTF-8: c3 a9 is é and e2 9c 93 is the check mark.
        QTest::newRow("UTF-8") << "UTF8_STRING" << QByteArray("caf\xc3\xa9 \xe2\x9c\x93") << std::optional<QString>(QStringLiteral("café ✓"));
        // STRING is Latin-1, so the single byte e9 alone is é.
        QTest::newRow("Latin-1") << "STRING" << QByteArray("caf\xe9") << std::optional<QString>(QStringLiteral("café"));
        QTest::newRow("MIME text") << "text/plain;charset=utf-8" << QByteArray("\xc3\xa9t\xc3\xa9")
                                   << std::optional<QString>(QStringLiteral("été"));
        // The length 4 keeps the trailing NUL that a plain literal would drop, so the row checks
        // that the reader strips it from the text.
        QTest::newRow("terminator dropped") << "UTF8_STRING" << QByteArray("end\0", 4) << std::optional<QString>(QStringLiteral("end"));
        // Non-text targets still appear in the types, but text stays empty.
        QTest::newRow("a URL list is not text") << "text/uri-list" << QByteArray("file:///tmp/a.txt\r\n")
                                                << std::optional<QString>();
        QTest::newRow("HTML is not text") << "text/html" << QByteArray("<b>bold</b>") << std::optional<QString>();
    }
    void textComesOnlyFromTextFormats()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, bytes);
        // -t names the one target xclip offers; the bytes reach it on its standard input.
        QVERIFY(startOwner(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-t", target}, bytes));
        const auto content = read();
        QVERIFY(content);
        // The two X text targets are reported under text/plain; any other target is reported under
        // its own name.
        const bool textTarget = target == QLatin1String("UTF8_STRING") || target == QLatin1String("STRING");
        QVERIFY(content->types.contains(textTarget ? QStringLiteral("text/plain") : target));
        QTEST(content->text, "text");
        QVERIFY(content->image.isNull());
    }

    void aLargeTextArrivesWholeInParts()
    {
        // Far beyond what one request carries: xclip sends it in parts.
        QByteArray text;
        // Lines are appended until at least 6 MiB, so the last line may carry the size slightly
        // past it.
        for (int i = 0; text.size() < 6 * 1024 * 1024; ++i)
            text += "line " + QByteArray::number(i) + "\n";
        QVERIFY(startOwner(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard"}, text));
        const auto content = read();
        QVERIFY(content && content->text);
        // A QString's UTF-16 length equals the byte count here only because every character is
        // ASCII; the byte comparison below checks the content itself.
        QCOMPARE(content->text->size(), text.size());
        QVERIFY(content->text->toUtf8() == text);
    }

    void anImageIsReadOnlyWithoutText()
    {
        // A 9×6 image in one colour; pixel (4, 3) checks that the colour survives decoding.
        const QByteArray png = encodedImage(9, 6, "PNG", QColor(0x30, 0xD1, 0x58));
        QVERIFY(startOwner(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard", "-t", "image/png"}, png));
        const auto content = read();
        QVERIFY(content);
        // No text target is offered, so the image is decoded and text stays empty.
        QVERIFY(!content->text);
        QCOMPARE(content->image.size(), QSize(9, 6));
        QCOMPARE(content->image.pixelColor(4, 3), QColor(0x30, 0xD1, 0x58));
    }

    void markedContentIsReadNoFurtherThanItsFormats()
    {
        QVERIFY(startOwner(QStringLiteral(CLIPBOARD_OWNER_PATH), {"hunter2", "x-kde-passwordManagerHint=secret"}));
        // With the marker format in stopAt the reader lists the types but fetches no text.
        const auto content = read({QStringLiteral("x-kde-passwordManagerHint")});
        QVERIFY(content);
        QVERIFY(content->types.contains(QStringLiteral("x-kde-passwordManagerHint")));
        QVERIFY(!content->text);
        // A second read without stopAt, from the same owner, does get the text, so the empty text
        // above came from the stop and not from the owner.
        QCOMPARE(read()->text, std::optional<QString>(QStringLiteral("hunter2")));
    }

    void aSilentOwnerFailsTheReadInTimeAndACancelEndsItAtOnce()
    {
        QVERIFY(startOwner(QStringLiteral(SILENT_OWNER_PATH), {}));
        QElapsedTimer clock;
        clock.start();
        // The silent owner never answers, so the read fails only after the answer timeout; 50 ms
        // of slack allows for timer granularity.
        QVERIFY(!read());
        QVERIFY(clock.elapsed() >= X11SelectionSession::answerTimeout.count() - 50);

        X11SelectionSession session;
        // A second thread cancels the session after 100 ms while this thread is blocked in the
        // read.
        std::thread quitting([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            session.cancel();
        });
        clock.restart();
        QVERIFY(!X11SelectionReader::readClipboard(session, {}));
        // Joined before the clock is checked, so the cancelling thread has finished with the
        // session.
        quitting.join();
        QVERIFY2(clock.elapsed() < X11SelectionSession::answerTimeout.count() / 2,
                 qPrintable(QStringLiteral("cut after %1 ms").arg(clock.elapsed())));
    }

    // No owner was started here and cleanup stopped earlier ones, so the read succeeds with an
    // empty clipboard: no types, no text, not a failure.
    void withoutAnOwnerTheContentIsEmpty()
    {
        const auto content = read();
        QVERIFY(content);
        QVERIFY(content->types.isEmpty());
        QVERIFY(!content->text);
    }
};

int main(int argc, char** argv)
{
    // The test object runs under a QCoreApplication on an X server of its own with a 640x480
    // screen at 24 bits; xclip is named among the session's programs.
    return runOnPrivateXSession<X11SelectionReaderTest, QCoreApplication>(
        argc, argv, {.screen = "640x480x24", .programs = {QStringLiteral("xclip")}});
}

#include "tst_x11selectionreader.moc"
