// The whole program while one connection owns twenty player names and answers nothing: the poll
// that asks them is under way, and a termination signal is still acted on at once.

#include "support/FakeMprisPlayer.h"
#include "support/RunningProgram.h"

#include <QProcess>
#include <QTest>

class TestQuillhavenSilentPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_program.startSession()); }

    void terminationIsNotHeldUpBySilentPlayers()
    {
        QVERIFY(m_program.launch());
        QProcess& app = m_program.process();

        // The names appear after the start: the program asks them, and they never answer.
        FakeMprisPlayer silent("silent0", m_program.busAddress());
        silent.setHung(true);
        QVERIFY(silent.claimName());
        for (int i = 1; i < 20; ++i)
            QVERIFY(silent.claimAlias(QStringLiteral("silent%1").arg(i)));
        QTRY_VERIFY_WITH_TIMEOUT(silent.propertyReads("PlaybackStatus") > 0, 10000);

        // The players are still silent: the poll is cut short, never waited out.
        QString why;
        QVERIFY2(ProgramSession::quitsCleanlyWithin(app, 1000, why), qPrintable(why));
    }

private:
    RunningProgram m_program;
};

QTEST_GUILESS_MAIN(TestQuillhavenSilentPlayer)
#include "tst_quillhaven_silent_player.moc"
