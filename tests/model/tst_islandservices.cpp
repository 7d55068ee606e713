// A service left out of the island's services stops the program at once, naming the field: a
// test that forgets a fake must never fall back to the real session bus, X server or folders.

#include "support/IslandTestServices.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <functional>
#include <map>

namespace {

const char* const unsetVariable = "QH_TEST_UNSET_SERVICE";

using Unset = std::function<void(IslandServices&)>;

const std::map<QString, Unset>& unsetters()
{
    static const std::map<QString, Unset> all{
        {"none", [](IslandServices&) {}},
        {"IslandServices.screenLock", [](IslandServices& s) { s.screenLock = nullptr; }},
        {"IslandServices.bluetooth", [](IslandServices& s) { s.bluetooth = nullptr; }},
        {"IslandServices.powerSource", [](IslandServices& s) { s.powerSource = nullptr; }},
        {"IslandServices.keyGrabber", [](IslandServices& s) { s.keyGrabber = nullptr; }},
        {"IslandServices.accessibilityTrust", [](IslandServices& s) { s.accessibilityTrust = nullptr; }},
        {"IslandServices.audioOutput", [](IslandServices& s) { s.audioOutput = nullptr; }},
        {"IslandServices.brightness", [](IslandServices& s) { s.brightness = nullptr; }},
        {"IslandServices.systemStats", [](IslandServices& s) { s.systemStats = nullptr; }},
        {"IslandServices.sensors", [](IslandServices& s) { s.sensors = nullptr; }},
        {"IslandServices.random", [](IslandServices& s) { s.random = nullptr; }},
        {"IslandServices.pasteboard", [](IslandServices& s) { s.pasteboard = nullptr; }},
        {"IslandServices.noteFolders", [](IslandServices& s) { s.noteFolders.reset(); }},
        {"IslandServices.scripts", [](IslandServices& s) { s.scripts = nullptr; }},
        {"IslandServices.playerNotifications", [](IslandServices& s) { s.playerNotifications = nullptr; }},
        {"IslandServices.workspace", [](IslandServices& s) { s.workspace = nullptr; }},
        {"IslandServices.http", [](IslandServices& s) { s.http = nullptr; }},
        {"IslandServices.caches", [](IslandServices& s) { s.caches = nullptr; }},
        {"ShelfServices.fileOps", [](IslandServices& s) { s.shelf.fileOps = nullptr; }},
        {"ShelfServices.thumbnailer", [](IslandServices& s) { s.shelf.thumbnailer = nullptr; }},
        {"ShelfServices.revealer", [](IslandServices& s) { s.shelf.revealer = nullptr; }},
        {"ShelfServices.log", [](IslandServices& s) { s.shelf.log = nullptr; }},
        {"ShelfServices.screens", [](IslandServices& s) { s.shelf.screens = nullptr; }},
        {"ShelfServices.watcherFactory", [](IslandServices& s) { s.shelf.watcherFactory = nullptr; }},
        {"ShelfServices.trayDir", [](IslandServices& s) { s.shelf.trayDir.clear(); }},
        {"ShelfServices.caches", [](IslandServices& s) { s.shelf.caches = nullptr; }},
    };
    return all;
}

/// In the child: builds the model with one service left out.
int buildWithout(const QString& field)
{
    TestSettings settings;
    VirtualScheduler scheduler;
    IslandTestServices fakes;
    IslandServices services = fakes.services();
    unsetters().at(field)(services);
    IslandModel model(settings.settings, scheduler, services);
    return 0;
}

} // namespace

class IslandServicesTest : public QObject {
    Q_OBJECT

private slots:
    void aMissingServiceStopsTheModelByName_data()
    {
        QTest::addColumn<QString>("field");
        for (const auto& [field, unset] : unsetters())
            QTest::newRow(qPrintable(field)) << field;
    }
    void aMissingServiceStopsTheModelByName()
    {
        QFETCH(QString, field);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(unsetVariable, field);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        if (field == u"none") {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QVERIFY2(child.exitCode() == 0, qPrintable(errors));
            return;
        }
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(errors.contains(field + " is not set"), qPrintable(errors));
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(unsetVariable))
        return buildWithout(qEnvironmentVariable(unsetVariable));
    IslandServicesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_islandservices.moc"
