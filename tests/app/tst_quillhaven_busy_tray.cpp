// The whole program over a tray of large pictures, whose thumbnails and previews keep its
// workers busy for a while after the Files facet opens: it ends cleanly when told to quit then,
// and when the X server goes away under it, also in the middle of a drop.

#include "core/JsonFileUserDefaults.h"
#include "support/DragSourceClient.h"
#include "support/RunningProgram.h"
#include "support/SecondClient.h"
#include "support/TrayFixture.h"
#include "support/Xdotool.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <optional>

namespace {

const QString kTray = QStringLiteral("/Quillhaven/FileTray");

/// Large pictures that take a decoder a while: smooth bands (PNG's filters and JPEG's blocks both
/// see detail everywhere) of about twenty megapixels each, as a camera takes them.
bool writeLargePictures(const QString& folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    QImage picture(5600, 3700, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 0xff, (x ^ y) & 0xff, (y * 3 + x / 5) & 0xff);
    }
    // Encoded once for each kind; the others are copies.
    for (int i = 0; i < count; ++i) {
        const bool png = i % 2 == 0;
        const QString name = folder + QStringLiteral("/photo %1.%2").arg(i).arg(png ? "png" : "jpg");
        const bool written = i < 2 ? picture.save(name, png ? "PNG" : "JPG", png ? 90 : 95)
                                   : QFile::copy(folder + QStringLiteral("/photo %1.%2").arg(i % 2).arg(png ? "png" : "jpg"), name);
        if (!written)
            return false;
    }
    return true;
}

/// Points at the island until it opens, then at the Files facet's tab; returns at once while the
/// pointer is still on its way.
void openTheFilesFacet(QProcess& pointer)
{
    pointer.start("xdotool", {"mousemove", "960", "12", "sleep", "0.2", "mousemove", "960", "16", "sleep", "1",
                              "mousemove", "1013", "136", "sleep", "0.2", "mousemove", "1013", "140"});
}

bool isEmptyFolder(const QString& path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

/// The program ended by itself without a crash: no signal, no sanitizer's report.
bool endedWithoutACrash(QProcess& app, const QByteArray& errors)
{
    return app.exitStatus() == QProcess::NormalExit && !errors.contains("Sanitizer")
           && !errors.contains("runtime error");
}

} // namespace

class TestQuillhavenBusyTray : public QObject {
    Q_OBJECT

private slots:
    // Each row quits a moment later after the facet opened, so the workers are caught at every
    // stage of their pictures: queued, opening, decoding, scaling. The rows are run as separate
    // tests, side by side.
    void quittingWhileThumbnailsAreMadeEndsCleanly_data()
    {
        QTest::addColumn<int>("delayMs");
        for (int delay = 0; delay < 320; delay += 40)
            QTest::newRow(qPrintable(QStringLiteral("%1ms").arg(delay))) << delay;
    }

    void quittingWhileThumbnailsAreMadeEndsCleanly()
    {
        QFETCH(int, delayMs);
        if (!m_program) {
            m_program.emplace();
            QVERIFY(m_program->startSession(/*compositor=*/true));
            QVERIFY(writeLargePictures(m_program->session().dataHome() + kTray, 14));
        }
        for (int round = 0; round < 3; ++round) {
            QVERIFY(m_program->launch());
            QProcess& app = m_program->process();
            QProcess pointer;
            openTheFilesFacet(pointer);
            QVERIFY(pointer.waitForFinished(10000));
            QTest::qWait(delayMs);

            QString why;
            const bool clean = ProgramSession::quitsCleanlyWithin(app, 5000, why);
            const QByteArray errors = app.readAllStandardError();
            QVERIFY2(clean && endedWithoutACrash(app, errors),
                     qPrintable(QStringLiteral("round %1: %2\n").arg(round).arg(why) + QString::fromLocal8Bit(errors.right(4000))));
        }
    }

    // "Keep files" off: the clean-up after the lost connection empties the tray, reaching no
    // view of the open facet on the way.
    void losingTheXServerWithTheFilesFacetOpenEmptiesTheTray()
    {
        RunningProgram program;
        QVERIFY(program.startSession(/*compositor=*/true));
        const QString tray = program.session().dataHome() + kTray;
        QVERIFY(writeLargePictures(tray, 2));
        JsonFileUserDefaults(program.session().defaultsPath()).setBool("fileTrayPersist", false);
        QVERIFY(program.launch());
        QProcess pointer;
        openTheFilesFacet(pointer);
        QVERIFY(pointer.waitForFinished(10000));
        QTest::qWait(1000);

        program.stopXServer();
        QProcess& app = program.process();
        QVERIFY(app.waitForFinished(30000));
        const QByteArray errors = app.readAllStandardError();
        QVERIFY2(errors.contains("X11 connection broke"), errors.constData());
        QVERIFY2(endedWithoutACrash(app, errors), errors.right(4000).constData());
        QVERIFY2(isEmptyFolder(tray), qPrintable(QDir(tray).entryList(QDir::AllEntries | QDir::Hidden).join(", ")));
    }

    // The X server goes away while a dropped folder is still being copied in: the copy is
    // abandoned, its partial copy removed, and its source left as it was.
    void losingTheXServerDuringADropLeavesNoPartialCopy()
    {
        RunningProgram program;
        QVERIFY(program.startSession(/*compositor=*/true));
        const QString tray = program.session().dataHome() + kTray;
        QVERIFY(QDir().mkpath(tray));
        QTemporaryDir outside;
        const QString source = outside.filePath("many files");
        // Each file is synced as it is copied: the copy takes seconds.
        const QByteArray content(128 * 1024, 'x');
        for (int i = 0; i < 800; ++i)
            TrayFixture::write(source + QStringLiteral("/part %1.bin").arg(i), content);
        JsonFileUserDefaults(program.session().defaultsPath()).setBool("fileTrayPersist", true);
        QVERIFY(program.launch());

        qputenv("QT_QPA_PLATFORM", "xcb");
        SecondClient dragSource(dragSourceArguments(source));
        QVERIFY(dragSource.waitUntilReady());
        // From the source's window over the island, which opens, onto its copying half. The launch
        // banner (300 x 96 at the top centre) may still be showing, and keeps its size while it
        // does: the drop point lies on it as well as on the copying half of the opened island.
        QProcess pointer;
        pointer.start("xdotool", {"mousemove", "200", "800", "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                                  "mousemove", "230", "790", "sleep", "0.3", "mousemove", "960", "16", "sleep", "0.8",
                                  "mousemove", "850", "60", "sleep", "0.5", "mousemove", "852", "62", "sleep",
                                  "0.5", "mouseup", "1"});
        QVERIFY(pointer.waitForFinished(15000));
        QTRY_VERIFY_WITH_TIMEOUT(!isEmptyFolder(tray), 10000); // the partial copy, hidden

        program.stopXServer();
        QProcess& app = program.process();
        QVERIFY(app.waitForFinished(30000));
        const QByteArray errors = app.readAllStandardError();
        QVERIFY2(endedWithoutACrash(app, errors), errors.right(4000).constData());
        const QStringList left = QDir(tray).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY2(left.isEmpty() || left == QStringList{"many files"}, qPrintable(left.join(", ")));
        QCOMPARE(QDir(source).entryList(QDir::Files).size(), 800);
    }

private:
    /// The session and tray of large pictures that every quitting round shares.
    std::optional<RunningProgram> m_program;
};

int main(int argc, char* argv[])
{
    if (isDragSourceClient(argc, argv))
        return runDragSourceClient(argc, argv);
    QCoreApplication app(argc, argv);
    TestQuillhavenBusyTray test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_quillhaven_busy_tray.moc"
