// The whole program while one connection owns twenty player names and answers nothing: the poll
// that asks them is under way, and a termination signal is still acted on at once.

#include "support/FakeMprisPlayer.h"
#include "support/PrivateDBus.h"
#include "support/PrivateXServer.h"
#include "support/ProgramSession.h"

#include <QProcess>
#include <QTest>

class TestQuillhavenSilentPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(!m_bus.start().isEmpty());
    }

    void terminationIsNotHeldUpBySilentPlayers()
    {
        const ProgramSession session(m_bus.address());
        QVERIFY(session.home.isValid() && QFile::exists(session.defaultsPath()));

        QProcess app;
        session.start(app);
        QVERIFY(app.waitForStarted());
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += app.readAllStandardError()).contains("first frame painted"), 30000);

        // The names appear after the start: the program asks them, and they never answer.
        FakeMprisPlayer silent("silent0", m_bus.address());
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
    PrivateXServer m_server;
    PrivateDBus m_bus;
};

QTEST_GUILESS_MAIN(TestQuillhavenSilentPlayer)
#include "tst_quillhaven_silent_player.moc"
