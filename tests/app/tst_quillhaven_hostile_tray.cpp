// The whole program over a tray that holds a hostile file: an SVG whose image names a FIFO
// elsewhere on the machine. With the Files facet open and the pointer resting on the file's row
// (which asks for its thumbnail and its preview), the program still leaves within a second of
// SIGTERM.

#include "support/RunningProgram.h"
#include "support/TrayFixture.h"
#include "support/Xdotool.h"

#include <QProcess>
#include <QTest>

#include <sys/stat.h>

class TestQuillhavenHostileTray : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_program.startSession(/*compositor=*/true)); }

    void anSvgNamingAFifoDoesNotHoldUpQuitting()
    {
        const ProgramSession& session = m_program.session();
        QTemporaryDir elsewhere;
        const QString pipe = elsewhere.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        TrayFixture::write(session.dataHome() + QStringLiteral("/Quillhaven/FileTray/picture.svg"),
                           "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                           "width='100' height='100'><image width='100' height='100' xlink:href='"
                               + QFile::encodeName(pipe) + "'/></svg>");

        QVERIFY(m_program.launch());
        QProcess& app = m_program.process();

        // The island opened on the Files facet (its tab at the top centre of the 1920-point
        // screen), then the pointer resting on the picture's row.
        xdotool({"mousemove", "960",  "12",  "sleep", "0.2", "mousemove", "960",  "16",  "sleep", "1",
                 "mousemove", "1013", "136", "sleep", "0.2", "mousemove", "1013", "140", "sleep", "1",
                 "mousemove", "900",  "236", "sleep", "0.2", "mousemove", "900",  "240"});
        QTest::qWait(1000);
        QCOMPARE(app.state(), QProcess::Running);

        QString why;
        QVERIFY2(ProgramSession::quitsCleanlyWithin(app, 1000, why), qPrintable(why));
    }

private:
    RunningProgram m_program;
};

QTEST_GUILESS_MAIN(TestQuillhavenHostileTray)
#include "tst_quillhaven_hostile_tray.moc"
