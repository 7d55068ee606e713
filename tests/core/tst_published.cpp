/*
 * Tests Published<T>, a value holder that tells subscribers about each assignment and can emit an
 * owner's changed signal. subscribe calls back with the current value at once and then on every
 * assignment, equal or not. The Later variants skip that first call. The Distinct variants skip a
 * value equal to the last one seen, which starts as the value at subscription. A subscription ends
 * when its Subscription handle is released or its QObject context is destroyed.
 */
#include "core/Published.h"

#include <QtTest>

#include <memory>

class PublishedTest : public QObject {
    Q_OBJECT
private slots:
    void newSubscriberGetsCurrentValueThenEveryAssignment()
    {
        // The first argument is the owner, none here, and 3 is the starting value. seen gets 3 at
        // subscribe, then 3 and 4 from the two assignments.
        Published<int> value(nullptr, 3);
        QList<int> seen;
        auto sub = value.subscribe([&](const int& v) { seen << v; });
        value = 3; // unchanged still notifies
        value = 4;
        QCOMPARE(seen, (QList<int>{3, 3, 4}));
    }

    void subscriberSeesStoredValueDuringNotification()
    {
        Published<QString> value(nullptr, "a");
        QString readBack;
        // The value is stored before subscribers are called, so get() inside the callback reads
        // "b".
        auto sub = value.subscribeLater([&](const QString&) { readBack = value.get(); });
        value = "b";
        QCOMPARE(readBack, QString("b"));
    }

    void laterAndDistinctHelpers()
    {
        Published<QString> target(nullptr, "auto");
        QStringList later, distinct, laterDistinct;
        auto a = target.subscribeLater([&](const QString& v) { later << v; });
        auto b = target.subscribeDistinct([&](const QString& v) { distinct << v; });
        auto c = target.subscribeLaterDistinct([&](const QString& v) { laterDistinct << v; });
        // Trace of auto, main, main, auto. later records all four. distinct records "auto" at
        // subscribe, skips the equal "auto" and the second "main", and ends as auto, main, auto.
        // laterDistinct compares against the starting "auto", so it records only main and auto.
        for (const char* v : {"auto", "main", "main", "auto"})
            target = v;
        QCOMPARE(later, (QStringList{"auto", "main", "main", "auto"}));
        QCOMPARE(distinct, (QStringList{"auto", "main", "auto"}));
        QCOMPARE(laterDistinct, (QStringList{"main", "auto"}));
    }

    void releasingTheHandleEndsTheSubscription()
    {
        Published<int> value;
        int calls = 0;
        {
            auto sub = value.subscribeLater([&](const int&) { ++calls; });
            value = 1;
        }
        value = 2;
        QCOMPARE(calls, 1);
        // subscriberCount drops back to 0 once the handle is destroyed.
        QCOMPARE(value.subscriberCount(), 0);
    }

    void unsubscribingAnotherDuringNotificationIsSafe()
    {
        Published<int> value;
        Subscription second;
        int firstCalls = 0, secondCalls = 0;
        auto first = value.subscribeLater([&](const int&) {
            ++firstCalls;
            // Releasing second during the first callback keeps second from being called in this
            // same round.
            second.reset();
        });
        second = value.subscribeLater([&](const int&) { ++secondCalls; });
        value = 1;
        QCOMPARE(firstCalls, 1);
        QCOMPARE(secondCalls, 0);
    }

    void contextSubscriptionDiesWithContext()
    {
        Published<int> value;
        int calls = 0;
        auto* context = new QObject;
        // No handle is kept; the context bounds the subscription. The immediate call makes calls
        // 1, and after the context is deleted the assignment reaches nothing.
        value.subscribe(context, [&](const int&) { ++calls; });
        QCOMPARE(calls, 1);
        delete context;
        value = 5;
        QCOMPARE(calls, 1);
    }

    void contextsMadeAndDestroyedLeaveNothingBehind()
    {
        // Views subscribe with themselves as the context and are made anew on every hover.
        Published<int> value;
        auto standing = value.subscribeLater([](const int&) {});
        const int before = value.subscriberCount();
        auto captured = std::make_shared<int>(0);
        // Each pass adds 3 calls: 1 from subscribe at once, then 2 from the assignment reaching
        // both callbacks. Over 1000 passes that makes 3000.
        for (int i = 0; i < 1000; ++i) {
            QObject view;
            value.subscribe(&view, [captured](const int&) { ++*captured; });
            value.subscribeLater(&view, [captured](const int&) { ++*captured; });
            value = i;
        }
        QCOMPARE(value.subscriberCount(), before);
        // A use count of 1 means only captured still holds the int, so every lambda was destroyed
        // with its view.
        QCOMPARE(captured.use_count(), 1L); // no callback is kept for a view that is gone
        QCOMPARE(*captured, 3000);
    }

    void aContextMayOutliveTheProperty()
    {
        QObject view;
        int calls = 0;
        {
            Published<int> value;
            value.subscribe(&view, [&](const int&) { ++calls; });
        }
        // The property is destroyed first here, and the view only when this function returns.
        QCOMPARE(calls, 1); // and the view's end below must not reach the property
    }

    void ownerSignalFiresOnEveryAssignment()
    {
        ObservableObject owner;
        Published<bool> flag(&owner, false);
        int changes = 0;
        bool valueInSignal = false;
        // changed fires on each assignment, even a repeated true, and only after the store, so
        // flag.get() reads true.
        connect(&owner, &ObservableObject::changed, [&] {
            ++changes;
            valueInSignal = flag.get();
        });
        flag = true;
        flag = true;
        QCOMPARE(changes, 2);
        QVERIFY(valueInSignal);
    }
};

QTEST_GUILESS_MAIN(PublishedTest)
#include "tst_published.moc"
