/*
 * Tests ObserverList, which keeps values that each stay listed while the Subscription returned by
 * add is held; releasing the handle removes the entry. The tests cover the two hooks that run when
 * the list gains its first entry and loses its last. They also cover the order and timing of
 * forEach visits, and releasing an entry from inside its own forEach callback.
 */
#include "core/ObserverList.h"

#include <QtTest>

#include <memory>
#include <optional>

class ObserverListTest : public QObject {
    Q_OBJECT
private slots:
    void theHooksMarkEachWatchingPeriodButNotTheListsEnd()
    {
        QStringList hooks;
        Subscription outliving;
        {
            // The first hook runs when the list goes from empty to one entry, and the second when
            // it becomes empty again. Removing one of two entries runs neither.
            ObserverList<int> list([&] { hooks << "start"; }, [&] { hooks << "stop"; });
            auto first = list.add(1);
            auto second = list.add(2);
            first.reset();
            QCOMPARE(hooks, QStringList{"start"});
            second.reset();
            // Resetting an already released handle runs no second stop.
            second.reset();
            QCOMPARE(hooks, QStringList({"start", "stop"}));
            // Adding after the list emptied runs start again. Destroying the list while this entry
            // is still held does not run stop, as the final comparison shows.
            outliving = list.add(3);
        }
        outliving.reset(); // the list is gone: neither a hook nor the list is reached
        QCOMPARE(hooks, QStringList({"start", "stop", "start"}));
    }

    void observersAreToldInOrderAndOneArrivingMeanwhileWaitsForTheNextRound()
    {
        ObserverList<QString> list;
        QStringList told;
        std::optional<Subscription> late;
        auto a = list.add("a");
        auto b = list.add("b");
        auto tell = [&](const QString& name) {
            told << name;
            if (!late)
                late = list.add("late");
        };
        // forEach visits entries in the order added. An entry added during a round is first
        // visited in the next round.
        list.forEach(tell);
        QCOMPARE(told, QStringList({"a", "b"}));
        told.clear();
        list.forEach(tell);
        QCOMPARE(told, QStringList({"a", "b", "late"}));
    }

    void anObserverReleasedWhileBeingToldFinishesSafely()
    {
        ObserverList<std::shared_ptr<int>> list;
        Subscription self;
        int seen = 0;
        self = list.add(std::make_shared<int>(7));
        list.forEach([&](const std::shared_ptr<int>& value) {
            self.reset(); // its entry must stay alive until this call returns
            seen = *value;
        });
        QCOMPARE(seen, 7);
        // The entry released during the callback is gone once forEach returns.
        QCOMPARE(list.size(), 0);
    }
};

QTEST_GUILESS_MAIN(ObserverListTest)
#include "tst_observerlist.moc"
