/*
 * Checks Permissions in three ways: how one automation status code maps to a PermissionState, and
 * how the states of the fixed automation targets combine by precedence. The third is how
 * requestAutomation asks targets on worker threads and runs its completion on the main thread.
 * FakeAutomationBackend records each call's identifier, its prompt flag and the thread it ran on,
 * so the tests can check order, prompting and threads.
 */
#include "model/Permissions.h"
#include "core/WorkerPool.h"
#include "platform/fake/FakeAutomationBackend.h"

#include <QCoreApplication>
#include <QTest>

using PS = PermissionState;
// Registers PermissionState so QTest data columns can hold it.
Q_DECLARE_METATYPE(PermissionState)

class TestPermissions : public QObject {
    Q_OBJECT

private slots:
    // Only 0, −1744 and −1743 have states of their own here; every other code tried, negative or
    // positive, gives unknown.
    void statusMapsToState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<PermissionState>("state");
        QTest::newRow("allowed") << 0 << PS::granted;
        QTest::newRow("needs consent") << -1744 << PS::notDetermined;
        QTest::newRow("not permitted") << -1743 << PS::denied;
        QTest::newRow("no such application") << -600 << PS::unknown;
        QTest::newRow("bus unreachable") << -1 << PS::unknown;
        QTest::newRow("positive") << 1 << PS::unknown;
    }
    void statusMapsToState()
    {
        QFETCH(int, status);
        QFETCH(PermissionState, state);
        QCOMPARE(Permissions::stateFromStatus(status), state);
    }

    // Columns follow Permissions::automationTargets in order. The rows show the precedence: denied
    // beats everything, then granted, then notDetermined, then unknown.
    void combinedStateFollowsPrecedence_data()
    {
        QTest::addColumn<QList<int>>("statuses"); // Music, Spotify, System Events, Notes
        QTest::addColumn<PermissionState>("combined");
        QTest::newRow("music granted, spotify never asked") << QList<int>{0, -1744, -1744, -1744} << PS::granted;
        QTest::newRow("music granted, notes denied") << QList<int>{0, -1744, -1744, -1743} << PS::denied;
        QTest::newRow("denial beats everything") << QList<int>{-1743, 0, 0, 0} << PS::denied;
        QTest::newRow("nothing asked") << QList<int>{-1744, -1744, -1744, -1744} << PS::notDetermined;
        QTest::newRow("not asked beats unknown") << QList<int>{-600, -1744, -600, -600} << PS::notDetermined;
        QTest::newRow("nothing installed") << QList<int>{-600, -600, -600, -600} << PS::unknown;
        QTest::newRow("granted beats unknown") << QList<int>{-600, -600, 0, -600} << PS::granted;
    }
    void combinedStateFollowsPrecedence()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(PermissionState, combined);
        FakeAutomationBackend backend;
        // Gives the targets their statuses in list order; every row holds four.
        for (int i = 0; i < statuses.size(); ++i)
            backend.setStatus(Permissions::automationTargets.at(i), statuses.at(i));

        QCOMPARE(Permissions::combinedAutomationState(backend), combined);

        // Always all four, in order, never prompting, even once the answer is known.
        const QList<QPair<QString, bool>> expected{{"com.apple.Music", false},
                                                   {"com.spotify.client", false},
                                                   {"com.apple.systemevents", false},
                                                   {"com.apple.Notes", false}};
        QCOMPARE(backend.calls(), expected);
    }

    // An empty identifier gives unknown without any backend call, even with true as the last
    // argument.
    void emptyIdentifierIsUnknownWithoutAsking()
    {
        FakeAutomationBackend backend(0);
        QCOMPARE(Permissions::automationState(backend, QString(), true), PS::unknown);
        QVERIFY(backend.calls().isEmpty());
    }

    // Only the first two targets are asked, each with prompting on. A refusal from the first still
    // lets the second be asked and the completion run once. QTRY waits because the asking runs off
    // the main thread.
    void requestAsksThePlayersOffTheMainThreadAndCompletesOnIt()
    {
        FakeAutomationBackend backend;
        backend.setStatus("com.apple.Music", -1743); // a refusal still completes
        QThread* completedOn = nullptr;
        int completions = 0;

        Permissions::requestAutomation(backend, [&] {
            completedOn = QThread::currentThread();
            ++completions;
        });

        QTRY_COMPARE(completions, 1);
        QCOMPARE(completedOn, QCoreApplication::instance()->thread());
        const QList<QPair<QString, bool>> expected{{"com.apple.Music", true}, {"com.spotify.client", true}};
        QCOMPARE(backend.calls(), expected);
        for (QThread* thread : backend.threads())
            QVERIFY(thread != QCoreApplication::instance()->thread());
    }

    // An empty completion is accepted. The test waits for both calls, drains the WorkerPool, then
    // processes pending events so that work posted back to the main thread is handled while the
    // backend still exists.
    void requestWithoutCompletionIsFine()
    {
        FakeAutomationBackend backend;
        Permissions::requestAutomation(backend, {});
        QTRY_COMPARE(backend.calls().size(), 2);
        WorkerPool::waitForAllDone();
        QCoreApplication::processEvents();
    }
};

QTEST_GUILESS_MAIN(TestPermissions)
#include "tst_permissions.moc"
