// The clipboard history against a clipboard owner that takes the clipboard and then never
// answers, on an X server of this test's own: the history must not wait for it.

#include "controllers/ClipboardController.h"
#include "core/QtScheduler.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "support/ClipTexts.h"
#include "support/ClipboardOwners.h"
#include "support/PrivateXSession.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {
constexpr int changeTimeoutMs = 5000;
} // namespace

class ClipboardSilentOwnerTest : public QObject {
    Q_OBJECT

    QtScheduler m_scheduler;
    std::unique_ptr<QClipboardPasteboard> m_pasteboard;
    std::unique_ptr<ClipboardController> m_controller;
    ClipboardOwners m_owners;

    /// Starts the silent owner and waits until this program has seen it take the clipboard.
    QProcess* startSilentOwner()
    {
        const qint64 before = m_pasteboard->changeCount();
        QProcess* owner = m_owners.start(QStringLiteral(SILENT_OWNER_PATH), {});
        if (!owner || !QTest::qWaitFor([&] { return owner->canReadLine(); }, changeTimeoutMs)
            || owner->readLine() != "ready\n")
            return nullptr;
        return QTest::qWaitFor([&] { return m_pasteboard->changeCount() > before; }, changeTimeoutMs) ? owner : nullptr;
    }

    /// Waits until the owner was asked for `target`.
    static bool wasAsked(QProcess* owner, const QByteArray& target)
    {
        QByteArray seen;
        return QTest::qWaitFor([&] {
            seen += owner->readAllStandardOutput();
            return seen.contains("request " + target + "\n");
        }, changeTimeoutMs);
    }

    /// The longest the main thread went without running a 20 ms timer, over `milliseconds`.
    int longestStall(int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        TaskHandle ticks = m_scheduler.every(0.02, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        QTest::qWait(milliseconds);
        ticks.cancel();
        return static_cast<int>(std::max(longest, clock.elapsed() - last));
    }

private slots:
    void init()
    {
        m_pasteboard = std::make_unique<QClipboardPasteboard>();
        m_controller = std::make_unique<ClipboardController>(*m_pasteboard, m_scheduler);
        m_controller->start();
    }

    void cleanup()
    {
        m_controller.reset();
        m_pasteboard.reset();
        m_owners.stopAll();
        QTest::qWait(200);
    }

    void theMainThreadRunsOnWhileTheOwnerIsSilent()
    {
        QProcess* owner = startSilentOwner();
        QVERIFY(owner);
        // The poll timer started by the change reads the clipboard: the owner is asked, and
        // never answers.
        QVERIFY(wasAsked(owner, "TARGETS"));
        QVERIFY(m_controller->isReading());
        // Longer than the reader waits for an answer; Qt's own read would hold the thread for
        // five seconds per format.
        QVERIFY2(longestStall(1500) < 250, "the main thread waited for the clipboard's owner");
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isReading(), changeTimeoutMs);
        QVERIFY(m_controller->items->isEmpty());
        // Nothing new: no more questions for the silent owner.
        QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isPolling(), changeTimeoutMs);
    }

    void theNextCopyIsCapturedOnceTheOwnerIsReplaced_data()
    {
        QTest::addColumn<bool>("killFirst");
        QTest::newRow("another program copies") << false;
        QTest::newRow("the owner dies, then another copies") << true;
    }
    void theNextCopyIsCapturedOnceTheOwnerIsReplaced()
    {
        QFETCH(bool, killFirst);
        QProcess* owner = startSilentOwner();
        QVERIFY(owner);
        QVERIFY(wasAsked(owner, "TARGETS"));
        if (killFirst) {
            owner->kill();
            QVERIFY(owner->waitForFinished(changeTimeoutMs));
        }
        QVERIFY(m_owners.start(QStringLiteral("xclip"), {"-quiet", "-selection", "clipboard"}, "spoken at last"));
        QTRY_COMPARE_WITH_TIMEOUT(clipTexts(m_controller->items()), QStringList{"spoken at last"}, changeTimeoutMs);
    }
};

int main(int argc, char** argv)
{
    return runOnPrivateXSession<ClipboardSilentOwnerTest, QGuiApplication>(
        argc, argv, {.screen = "640x480x24", .programs = {QStringLiteral("xclip")}});
}

#include "tst_clipboard_silent_owner.moc"
