// A service left out of the island's services stops the program at once, naming the field: a
// test that forgets a fake must never fall back to the real session bus, X server or folders.

#include "support/IslandTestServices.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Turns a run of this binary into a child. Its value is the key of the service to leave out, and
// main reads it.
const char* const unsetVariable = "QH_TEST_UNSET_SERVICE";

using Unset = std::function<void(IslandServices&)>;

// Maps each key to a lambda that clears that one field of IslandServices. The key is also the text
// the child must print before " is not set". "none" clears nothing and is the control case that
// must exit normally.
const std::map<QString, Unset>& unsetters()
{
    // Keys are prefixed with the struct that holds the field: IslandServices, or ShelfServices for
    // the nested shelf bundle. std::map keeps them sorted, so children and data rows see the same
    // order.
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
    // at() throws std::out_of_range for a key that is not in the map; since nothing catches it,
    // the child terminates.
    unsetters().at(field)(services);
    // Construction alone is the check; the model is never started. Reaching the return means the
    // build went through, and the child exits with 0.
    IslandModel model(settings.settings, scheduler, services);
    return 0;
}

/// How a child that left one service out ended.
struct ChildOutcome {
    // Stays false if the child did not end within the 60 s wait. The test checks it before looking
    // at status, code or errors.
    bool finished = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = 0;
    QString errors;
};

/// One child per field, a few at a time side by side: each only builds a model and stops.
std::map<QString, ChildOutcome> runChildren()
{
    // Held through unique_ptr, so the vector never has to move a QProcess, which as a QObject
    // cannot be moved.
    struct Child {
        QString field;
        // The child stops before its temporary folders are removed: they go with this one.
        QTemporaryDir temp;
        // Declared after temp, so it is destroyed first and the folder goes only after the process
        // object.
        QProcess process;
    };
    std::map<QString, ChildOutcome> outcomes;
    std::vector<std::unique_ptr<Child>> running;
    auto waiting = unsetters().begin();
    // At least two children run side by side even if idealThreadCount reports 1 or less; on an
    // 8-thread machine up to 8 run.
    const size_t atOnce = size_t(std::max(2, QThread::idealThreadCount()));
    // Loops until every key has been launched and every launched child reaped. The inner loop tops
    // the pool up to atOnce before each wait.
    while (waiting != unsetters().end() || !running.empty()) {
        while (waiting != unsetters().end() && running.size() < atOnce) {
            auto child = std::make_unique<Child>();
            child->field = waiting++->first;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(unsetVariable, child->field);
            environment.insert(QStringLiteral("TMPDIR"), child->temp.path());
            child->process.setProcessEnvironment(environment);
            child->process.start(QCoreApplication::applicationFilePath(), {});
            running.push_back(std::move(child));
        }
        // Waits on the oldest child only, in launch order, so a fast child queued behind a slow
        // one is reaped later. Outcomes are keyed by field, so that order does not matter.
        Child& oldest = *running.front();
        ChildOutcome& outcome = outcomes[oldest.field];
        // Waits up to 60 000 ms per child. On a timeout, finished is false and that row fails.
        outcome.finished = oldest.process.waitForFinished(60000);
        outcome.status = oldest.process.exitStatus();
        outcome.code = oldest.process.exitCode();
        // stderr is read after the wait because the message naming the field is matched against
        // it.
        outcome.errors = QString::fromLocal8Bit(oldest.process.readAllStandardError());
        // Erasing destroys the Child; a QProcess still running at that point is killed by its
        // destructor.
        running.erase(running.begin());
    }
    return outcomes;
}

} // namespace

class IslandServicesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs every child once, up front; each data row then only looks up its stored outcome.
    void initTestCase() { m_outcomes = runChildren(); }

    void aMissingServiceStopsTheModelByName_data()
    {
        QTest::addColumn<QString>("field");
        // Rows come from the same map the children were launched from, so every outcome has a row.
        for (const auto& [field, unset] : unsetters())
            QTest::newRow(qPrintable(field)) << field;
    }
    void aMissingServiceStopsTheModelByName()
    {
        QFETCH(QString, field);
        const ChildOutcome& child = m_outcomes.at(field);
        QVERIFY(child.finished);
        // The "none" child must exit normally with code 0; if it does not, its stderr is shown.
        if (field == u"none") {
            QCOMPARE(child.status, QProcess::NormalExit);
            QVERIFY2(child.code == 0, qPrintable(child.errors));
            return;
        }
        // Every other field must crash the child and leave "<field> is not set" on stderr, for
        // example "ShelfServices.log is not set".
        QCOMPARE(child.status, QProcess::CrashExit);
        QVERIFY2(child.errors.contains(field + " is not set"), qPrintable(child.errors));
    }

private:
    std::map<QString, ChildOutcome> m_outcomes;
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // With the variable set, the binary acts as a child: it only builds the model and returns,
    // skipping the test runner, so children never spawn further children.
    if (qEnvironmentVariableIsSet(unsetVariable))
        return buildWithout(qEnvironmentVariable(unsetVariable));
    IslandServicesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_islandservices.moc"
