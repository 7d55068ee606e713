#include "core/Wiring.h"
#include "support/IslandTestServices.h"

#include <QtTest>

#include <memory>

namespace {

/// Wiring over a real settings store (a source with many properties, resets and a store hook) and
/// virtual time, with an owner for the weakly held callbacks.
struct WiringFixture : TestSettings {
    VirtualScheduler scheduler;
    std::unique_ptr<Wiring> wiring = std::make_unique<Wiring>(scheduler);
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
};

} // namespace

class WiringTest : public QObject {
    Q_OBJECT
private slots:
    void pushSettingsAppliesNowAndOnEveryAssignmentOfAnySource()
    {
        WiringFixture f;
        QList<QPair<qint64, double>> applied;
        f.wiring->pushSettings(
            [&] { applied.append({f.settings.clipboardHistorySize(), f.settings.clipboardPollInterval()}); },
            f.settings.clipboardHistorySize, f.settings.clipboardIgnoreSensitive, f.settings.clipboardPollInterval);
        QCOMPARE(applied.size(), 1);
        f.settings.clipboardPollInterval = 2.0;
        QCOMPARE(applied.size(), 2);
        QCOMPARE(applied.last(), qMakePair(qint64(f.settings.clipboardHistorySize()), 2.0)); // reads the new value
        f.settings.clipboardIgnoreSensitive = f.settings.clipboardIgnoreSensitive(); // unchanged still applies
        f.settings.clipboardHistorySize = 7;
        QCOMPARE(applied.size(), 4);
        QCOMPARE(applied.last().first, qint64(7));
        f.settings.hoverDelay = 1.0; // not a source
        QCOMPARE(applied.size(), 4);
    }

    void pushSettingAndPushLaterDistinct()
    {
        WiringFixture f;
        QList<qint64> every;
        QList<bool> distinctLater;
        f.settings.clipboardEnabled = true;
        f.wiring->pushSetting(f.settings.fileTrayMaxItems, [&](qint64 n) { every.append(n); });
        f.wiring->pushLaterDistinct(f.settings.clipboardEnabled, [&](bool on) { distinctLater.append(on); });
        f.settings.fileTrayMaxItems = f.settings.fileTrayMaxItems();
        f.settings.fileTrayMaxItems = 3;
        QCOMPARE(every.size(), 3); // current value, an unchanged assignment, a change
        QCOMPARE(every.last(), qint64(3));
        f.settings.clipboardEnabled = true; // the current value is not pushed, nor a repeat of it
        QVERIFY(distinctLater.isEmpty());
        f.settings.clipboardEnabled = false;
        f.settings.clipboardEnabled = false;
        f.settings.clipboardEnabled = true;
        QCOMPARE(distinctLater, (QList<bool>{false, true}));
    }

    void pushMappedDistinctDropsRepeatedMappedValues()
    {
        WiringFixture f;
        QList<bool> applied;
        f.settings.quickNoteHotkey = QString();
        f.wiring->pushMappedDistinct(f.settings.quickNoteHotkey, [](const QString& text) { return !text.isEmpty(); },
                                     [&](bool present) { applied.append(present); });
        f.settings.quickNoteHotkey = "a";
        f.settings.quickNoteHotkey = "b"; // maps to true again
        f.settings.quickNoteHotkey = QString();
        QCOMPARE(applied, (QList<bool>{false, true, false}));
    }

    void pushAfterEveryChangeSeesTheFinishedChange()
    {
        WiringFixture f;
        QList<double> seen;
        f.wiring->pushAfterEveryChange(f.settings, [&] { seen.append(f.settings.hoverDelay()); });
        QCOMPARE(seen.size(), 1);
        f.settings.hoverDelay = 0.5;
        QCOMPARE(seen.size(), 1); // not inside the assignment
        f.scheduler.runDue();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last(), 0.5);

        seen.clear();
        f.settings.resetAll();
        f.scheduler.runDue();
        QVERIFY(!seen.isEmpty());
        for (double value : seen)
            QCOMPARE(value, 0.12); // every run sees the whole reset, none a half-reset store
    }

    void wiringEndsWithItsOwner()
    {
        WiringFixture f;
        int applied = 0;
        int called = 0;
        f.wiring->pushSettings([&] { ++applied; }, f.settings.hoverDelay);
        f.wiring->pushAfterEveryChange(f.settings, [&] { ++applied; });
        std::function<void(int)> callback = weakly(*f.owner, [&](QObject&, int) { ++called; });
        callback(1);
        QCOMPARE(called, 1);
        f.settings.autoCollapse = 9; // queues a deferred run that must not outlive the wiring
        f.wiring.reset();
        f.owner.reset();
        applied = 0;
        callback(2);
        f.settings.hoverDelay = 0.3;
        f.scheduler.runDue();
        QCOMPARE(called, 1);
        QCOMPARE(applied, 0);
    }
};

QTEST_GUILESS_MAIN(WiringTest)
#include "tst_wiring.moc"
