/*
 * Tests the island model's timing and animation rules by driving it on a VirtualScheduler, where
 * delayed tasks run only when a test calls advance or runDue. This lets each test place a pending
 * expand, collapse, peek end, banner hold, HUD hold or cache release a hair before or after its
 * due time. ChangeLog subscribes to one published property and records each later write together
 * with the animation of the transaction it happened in. Tests check those records against expected
 * springs with COMPARE_ANIMATION. Two fixtures supply fakes and settings: IslandModelFixture for
 * most tests, and LifecycleOrderFixture, whose probed watchers record which other observers are
 * running when they start and stop.
 */
#include "controllers/ClipboardController.h"
#include "controllers/HotkeyController.h"
#include "controllers/ShelfController.h"
#include "controllers/SystemMonitorController.h"
#include "core/ReleasableCaches.h"
#include "support/IslandTestServices.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

// These registrations let QTest::addColumn and QFETCH carry states, animations and activities in
// data-driven rows.
Q_DECLARE_METATYPE(IslandState)
Q_DECLARE_METATYPE(Animation)
Q_DECLARE_METATYPE(LiveActivity)

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

/// Every later assignment of one published property with the animation it carried.
template <typename T>
class ChangeLog {
public:
    // subscribeLater records only writes made after construction, so a value assigned before the
    // log exists is never counted. The lambda captures this, so a ChangeLog must stay where it was
    // built.
    explicit ChangeLog(Published<T>& property)
        : m_subscription(property.subscribeLater([this](const T& value) {
              // The animation is read while the write is in progress, so it is whatever
              // transaction wraps that particular assignment.
              m_changes.push_back({value, Transaction::current()});
          }))
    {
    }
    struct Change {
        T value;
        Animation animation;
    };
    const std::vector<Change>& changes() const { return m_changes; }
    // Returned as int so QCOMPARE against plain integer literals compares the same types.
    int count() const { return static_cast<int>(m_changes.size()); }
    // Requires at least one recorded change; back() on an empty vector is undefined.
    const Change& last() const { return m_changes.back(); }

private:
    std::vector<Change> m_changes;
    // Declared after m_changes, so it is destroyed first and the callback never outlives the
    // vector it appends to.
    Subscription m_subscription;
};

// A default-constructed Animation holds the variant's first alternative; sameAnimation compares
// non-springs by alternative alone.
const Animation instant{};
// Each Spring here is {response, dampingFraction, blendDuration}, the field order describe prints.
const Spring activityShow{0.5, 0.85, 0};
const Spring activityClear{0.45, 0.9, 0};
const Spring hudShow{0.4, 0.82, 0};
const Spring hudClear{0.45, 0.9, 0};
// Built from the default settings: response 0.42, damping 0.68 and a blend of 0.1.
const Spring defaultExpansion{0.42, 0.68, 0.1};
// Closing springs use 0.85 of the response (0.42 × 0.85 = 0.357), a fixed damping of 0.9 and no
// blend. The stored damping setting plays no part.
const Spring defaultCollapse{0.42 * 0.85, 0.9, 0};

// Due times are compared with a little slack either side so float sums never decide a test.
constexpr double slack = 0.01;

// Used only for failure messages. Any alternative other than Spring or EasedCurve prints as none.
QString describe(const Animation& animation)
{
    if (const auto* spring = std::get_if<Spring>(&animation))
        return QStringLiteral("Spring(%1, %2, %3)").arg(spring->response).arg(spring->dampingFraction).arg(spring->blendDuration);
    if (std::holds_alternative<EasedCurve>(animation))
        return QStringLiteral("EasedCurve");
    return QStringLiteral("none");
}

// Two springs match when all three fields are fuzzily equal. Each side has 1 added because
// qFuzzyCompare is relative and fails for values at or near zero, such as a blendDuration of 0.
bool sameAnimation(const Animation& actual, const Animation& expected)
{
    const auto* a = std::get_if<Spring>(&actual);
    const auto* e = std::get_if<Spring>(&expected);
    if (a && e)
        return qFuzzyCompare(1 + a->response, 1 + e->response) && qFuzzyCompare(1 + a->dampingFraction, 1 + e->dampingFraction)
            && qFuzzyCompare(1 + a->blendDuration, 1 + e->blendDuration);
    // Any other pair matches on alternative alone. Two EasedCurves always match, and a Spring
    // never matches a non-spring.
    return actual.index() == expected.index();
}

// On failure, prints both animations through describe so the message shows the differing spring
// fields.
#define COMPARE_ANIMATION(actual, expected) QVERIFY2(sameAnimation(actual, expected), qPrintable(describe(actual) + " != " + describe(expected)))

/// Calls `seen` each time watching starts or stops, after the fake has taken the new state.
struct WatchProbe {
    // May be empty. announce checks it, so an unwatched fake can start and stop silently.
    std::function<void(const QString&)> seen;
    void announce(const QString& event) const
    {
        if (seen)
            seen(event);
    }
};

// Each override calls the fake first and announces second, so isWatching already reports the new
// state when the log line is built.
class ProbedPowerSource : public FakePowerSource, public WatchProbe {
public:
    void startWatching() override
    {
        FakePowerSource::startWatching();
        announce("power on");
    }
    void stopWatching() override
    {
        FakePowerSource::stopWatching();
        announce("power off");
    }
};

// Same pattern as ProbedPowerSource for the screen-lock watcher, logged as "lock on" and "lock
// off".
class ProbedScreenLock : public FakeScreenLockMonitor, public WatchProbe {
protected:
    void startWatching() override
    {
        FakeScreenLockMonitor::startWatching();
        announce("lock on");
    }
    void stopWatching() override
    {
        FakeScreenLockMonitor::stopWatching();
        announce("lock off");
    }
};

/// A model whose battery and live-activity watchers report, when they start and stop, which of
/// the model's other outside observers are running at that moment.
struct LifecycleOrderFixture : TestSettings {
    VirtualScheduler scheduler;
    IslandTestServices fakes;
    ProbedPowerSource powerSource;
    ProbedScreenLock screenLock;
    std::unique_ptr<IslandModel> model;
    QStringList log;

    LifecycleOrderFixture()
    {
        // The fakes' services are copied and the two probes are swapped in before the model is
        // built, so the model only ever sees the probes.
        IslandServices services = fakes.services();
        services.powerSource = &powerSource;
        services.screenLock = &screenLock;
        model = std::make_unique<IslandModel>(settings, scheduler, services);
        // Assigned after construction, so anything the model starts while being built goes
        // unlogged. Each entry reads "event: " followed by the list running() builds at that
        // moment.
        powerSource.seen = screenLock.seen = [this](const QString& event) { log << event + ": " + running(); };
    }
    // The body runs before any member is destroyed, so a stop announced while model is torn down
    // no longer calls running(), which reads through model.
    ~LifecycleOrderFixture() { powerSource.seen = screenLock.seen = nullptr; }

    // The names always come out in this fixed order, whatever order they were started in; the
    // expected strings in startAndStopKeepTheirOrder depend on it.
    QString running() const
    {
        QStringList on;
        if (fakes.playerNotifications.observerCount() > 0)
            on << "now playing";
        if (model->clipboard().isPolling())
            on << "clipboard";
        if (model->shelf().isWatching())
            on << "tray";
        if (powerSource.isWatching())
            on << "power";
        if (model->system().isSampling())
            on << "system";
        if (screenLock.isWatching())
            on << "lock";
        if (model->mediaKeys().isInstalled())
            on << "media keys";
        if (model->quickNoteHotkey().isStarted())
            on << "hotkey";
        return on.join(", ");
    }
};

/// The releases of the open island's caches while it lives, with the step after them.
struct ReleaseLog {
    // One callback is registered as a cache release and one as the step after release; steps
    // records the order they run in.
    explicit ReleaseLog(ReleasableCaches& caches)
        : cache(caches.add([this] { steps << "cache"; })),
          afterwards(caches.addAfterRelease([this] { steps << "after"; }))
    {
    }
    // Declared before the two subscriptions, so it outlives both.
    QStringList steps;
    Subscription cache;
    Subscription afterwards;
};

} // namespace

// Each slot that ends in _data supplies the rows for the slot of the same name without the suffix.
class IslandModelTest : public QObject {
    Q_OBJECT
private slots:
    // ---- setState and its springs ----
    void setStateChoosesSpringByDirection_data()
    {
        QTest::addColumn<IslandState>("from");
        QTest::addColumn<IslandState>("to");
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::addColumn<Animation>("expected");

        using S = IslandState;
        using A = Animation;
        // Moving to a larger state (idle, then peek, then expanded) uses the expansion spring
        // built from the settings; moving down uses the collapse spring.
        QTest::newRow("idle up to expanded") << S::idle << S::expanded << 0.42 << 0.68 << A(defaultExpansion);
        QTest::newRow("idle up to peek") << S::idle << S::peek << 0.42 << 0.68 << A(defaultExpansion);
        QTest::newRow("peek up to expanded") << S::peek << S::expanded << 0.42 << 0.68 << A(defaultExpansion);
        QTest::newRow("expanded down to idle") << S::expanded << S::idle << 0.42 << 0.68 << A(defaultCollapse);
        QTest::newRow("expanded down to peek") << S::expanded << S::peek << 0.42 << 0.68 << A(defaultCollapse);
        QTest::newRow("peek down to idle") << S::peek << S::idle << 0.42 << 0.68 << A(defaultCollapse);
        // The settings are changed after the fixture is built, so the expected spring proves
        // setState reads them at the call and not at construction.
        QTest::newRow("settings read at the call, up") << S::idle << S::expanded << 0.6 << 0.9 << A(Spring{0.6, 0.9, 0.1});
        // Down uses 0.6 × 0.85 = 0.51 and a fixed 0.9 damping, so the stored 0.5 damping has no
        // effect.
        QTest::newRow("settings read at the call, down ignores damping") << S::expanded << S::idle << 0.6 << 0.5 << A(Spring{0.6 * 0.85, 0.9, 0});
        // Stored values from a hand-edited file.
        QTest::newRow("NaN response falls back") << S::idle << S::expanded << notANumber << 0.68 << A(defaultExpansion);
        // A non-finite response falls back to the default response, which then goes through the
        // usual ×0.85 for a collapse.
        QTest::newRow("infinite response falls back") << S::expanded << S::idle << infinity << 0.68 << A(defaultCollapse);
        // Zero or below gives no spring at all, in both directions.
        QTest::newRow("zero response is instant") << S::idle << S::expanded << 0.0 << 0.68 << instant;
        QTest::newRow("negative response is instant, down") << S::expanded << S::idle << -1.0 << 0.68 << instant;
        // A response of 1e9 is clamped to 10; damping and blend stay as usual.
        QTest::newRow("huge response capped") << S::idle << S::expanded << 1e9 << 0.68 << A(Spring{10, 0.68, 0.1});
        QTest::newRow("NaN damping falls back") << S::idle << S::expanded << 0.42 << notANumber << A(defaultExpansion);
        // Damping at zero or below is raised to 0.1, not reset to the default.
        QTest::newRow("zero damping gets a floor") << S::idle << S::expanded << 0.42 << 0.0 << A(Spring{0.42, 0.1, 0.1});
        QTest::newRow("negative damping gets a floor") << S::idle << S::expanded << 0.42 << -3.0 << A(Spring{0.42, 0.1, 0.1});
    }
    void setStateChoosesSpringByDirection()
    {
        QFETCH(IslandState, from);
        QFETCH(IslandState, to);
        QFETCH(double, response);
        QFETCH(double, damping);
        QFETCH(Animation, expected);
        IslandModelFixture f;
        // Assigned before the ChangeLog exists, so the starting state is not counted.
        f.model.state = from;
        f.settings.springResponse = response;
        f.settings.springDamping = damping;
        ChangeLog<IslandState> states(f.model.state);

        f.model.setState(to);

        // Exactly one write: the state is published once per setState, not once per step.
        QCOMPARE(states.count(), 1);
        QCOMPARE(states.last().value, to);
        COMPARE_ANIMATION(states.last().animation, expected);
    }

    // Checks that setState with the current value writes nothing and emits no model-wide changed
    // signal, for each of the three states.
    void setStateToCurrentStateChangesNothing()
    {
        IslandModelFixture f;
        for (IslandState s : {IslandState::idle, IslandState::peek, IslandState::expanded}) {
            f.model.state = s;
            // Built after the direct assignment above, so only the setState call can add to it.
            ChangeLog<IslandState> states(f.model.state);
            int modelChanges = 0;
            // The lambda captures modelChanges by reference, and modelChanges is local to the loop
            // body. Disconnecting before the next pass keeps the next direct assignment from
            // writing into a dead variable.
            auto connection = connect(&f.model, &ObservableObject::changed, [&] { ++modelChanges; });
            f.model.setState(s);
            disconnect(connection);
            QCOMPARE(states.count(), 0);
            QCOMPARE(modelChanges, 0);
        }
    }

    // ---- Settings that become delays: each fires at its sanitised time ----
    void storedDelaysAreSanitisedBeforeTheyBecomeTimers_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("effective");

        // Each setting is paired by index with its default in seconds: the hover delay 0.12,
        // auto-collapse 0.35, peek duration 2.5.
        const QStringList settings{"hoverDelay", "autoCollapse", "peekDuration"};
        const QList<double> defaults{0.12, 0.35, 2.5};
        for (int i = 0; i < settings.size(); ++i) {
            const QByteArray name = settings[i].toUtf8();
            QTest::newRow(name + " default") << settings[i] << defaults[i] << defaults[i];
            QTest::newRow(name + " in range") << settings[i] << 0.5 << 0.5;
            // Zero stays zero, which means the task runs on the next advance with no wait.
            QTest::newRow(name + " zero") << settings[i] << 0.0 << 0.0;
            QTest::newRow(name + " NaN falls back") << settings[i] << notANumber << defaults[i];
            QTest::newRow(name + " +inf falls back") << settings[i] << infinity << defaults[i];
            QTest::newRow(name + " -inf falls back") << settings[i] << -infinity << defaults[i];
            // Negative delays are clamped up to zero, not sent back to the default.
            QTest::newRow(name + " negative is zero") << settings[i] << -5.0 << 0.0;
            // Any finite value above 3600 s is capped at an hour.
            QTest::newRow(name + " huge capped at an hour") << settings[i] << 1e12 << 3600.0;
        }
    }
    // Each setting is exercised through the action that schedules its timer: hovering for the
    // expand delay, leaving an expanded island for auto-collapse, and a song peek for its
    // duration.
    void storedDelaysAreSanitisedBeforeTheyBecomeTimers()
    {
        QFETCH(QString, setting);
        QFETCH(double, stored);
        QFETCH(double, effective);
        IslandModelFixture f;
        std::function<bool()> happened;
        if (setting == "hoverDelay") {
            f.settings.hoverDelay = stored;
            f.model.hoverEntered(true);
            // Captures f by reference; valid because the lambda is only called within this test.
            happened = [&] { return f.model.state() == IslandState::expanded; };
        } else if (setting == "autoCollapse") {
            f.model.state = IslandState::expanded;
            f.settings.autoCollapse = stored;
            f.model.hoverChanged(false);
            happened = [&] { return f.model.state() == IslandState::idle; };
        } else {
            f.settings.peekDuration = stored;
            f.model.songPeek();
            // The peek itself is immediate; only its return to idle waits on the setting.
            QCOMPARE(f.model.state(), IslandState::peek);
            happened = [&] { return f.model.state() == IslandState::idle; };
        }
        // For a positive delay, 0.01 s short of due must not have fired yet. With a stored 0.5 the
        // check runs at 0.49 s, and the next advance reaches 0.51 s.
        if (effective > 0) {
            f.scheduler.advance(effective - slack);
            QVERIFY(!happened());
        }
        // For a zero delay this is advance(0), which must still run the tasks already due.
        f.scheduler.advance(effective > 0 ? 2 * slack : 0);
        QVERIFY(happened());
    }

    // ---- Hover ----
    void hoverExpandsAfterDelayAndCollapsesAfterLeaving()
    {
        IslandModelFixture f;
        ChangeLog<IslandState> states(f.model.state);
        f.model.hoverEntered(true);
        // 0.12 is the default hover delay; the expand uses the expansion spring.
        f.scheduler.advance(0.12 + slack);
        QCOMPARE(f.model.state(), IslandState::expanded);
        COMPARE_ANIMATION(states.last().animation, defaultExpansion);

        // hoverChanged(true) means the pointer is inside the open island, so no collapse is
        // scheduled however long it stays.
        f.model.hoverChanged(true);
        f.scheduler.advance(10);
        QCOMPARE(f.model.state(), IslandState::expanded); // no collapse while the pointer is inside

        f.model.hoverChanged(false);
        // 0.35 is the default auto-collapse delay, counted from the moment the pointer left.
        f.scheduler.advance(0.35 - slack);
        QCOMPARE(f.model.state(), IslandState::expanded);
        f.scheduler.advance(2 * slack);
        QCOMPARE(f.model.state(), IslandState::idle);
        COMPARE_ANIMATION(states.last().animation, defaultCollapse);
        // Exactly two writes: the expand and the collapse.
        QCOMPARE(states.count(), 2);
    }

    void hoverRaces_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<IslandState>("expected");
        // Steps: "enter" = hoverEntered(true), "exit" = hoverEntered(false), "in"/"out" =
        // hoverChanged, a number = advance that many seconds. Ends with a long advance.
        QTest::newRow("leave before the expand delay cancels it") << "enter 0.05 out" << IslandState::idle;
        // Trace: expanded at 0.12, left at 0.2 with a collapse due at 0.55, back in at 0.4, which
        // cancels the collapse.
        QTest::newRow("back inside before the collapse fires") << "enter 0.2 out 0.2 in" << IslandState::expanded;
        // A fresh hoverEntered(true) also cancels the pending collapse, and the island is already
        // expanded.
        QTest::newRow("back over the catcher before the collapse fires") << "enter 0.2 out 0.2 enter" << IslandState::expanded;
        // Leaving the hover catcher schedules and cancels nothing.
        QTest::newRow("hoverEntered(false) does nothing") << "exit" << IslandState::idle;
        QTest::newRow("leaving a collapsed island changes nothing") << "out" << IslandState::idle;
    }
    void hoverRaces()
    {
        QFETCH(QString, script);
        QFETCH(IslandState, expected);
        IslandModelFixture f;
        for (const QString& step : script.split(' ')) {
            if (step == "enter")
                f.model.hoverEntered(true);
            else if (step == "exit")
                f.model.hoverEntered(false);
            else if (step == "in")
                f.model.hoverChanged(true);
            else if (step == "out")
                f.model.hoverChanged(false);
            else
                f.scheduler.advance(step.toDouble());
        }
        // Sixty seconds is past every default delay, so the state checked below is where the
        // script settles.
        f.scheduler.advance(60);
        QCOMPARE(f.model.state(), expected);
    }

    // Trace: enter at 0 and again at 0.1, which pushes the expand to 0.22. At 0.21 the island is
    // still idle, although the first 0.12 has passed. At 0.23 it is expanded.
    void reEnteringRestartsTheExpandDelay()
    {
        IslandModelFixture f;
        f.model.hoverEntered(true);
        f.scheduler.advance(0.1);
        f.model.hoverEntered(true);
        f.scheduler.advance(0.12 - slack);
        QCOMPARE(f.model.state(), IslandState::idle);
        f.scheduler.advance(2 * slack);
        QCOMPARE(f.model.state(), IslandState::expanded);
    }

    void expandOnHoverOffNeverExpandsButLeavingStillCollapses()
    {
        IslandModelFixture f;
        // With expandOnHover off, hovering alone never opens the island; the hotkey is used to
        // open it instead.
        f.settings.expandOnHover = false;
        f.model.hoverEntered(true);
        f.scheduler.advance(5);
        QCOMPARE(f.model.state(), IslandState::idle);

        f.model.quickNoteHotkeyFired();
        QCOMPARE(f.model.state(), IslandState::expanded);
        f.model.hoverChanged(true);
        f.model.hoverChanged(false);
        // Leaving still schedules the usual 0.35 s collapse.
        f.scheduler.advance(0.35 + slack);
        QCOMPARE(f.model.state(), IslandState::idle);
    }

    void settingsAreReadWhenTheTaskStarts()
    {
        IslandModelFixture f;
        f.model.hoverEntered(true);
        // The expand task scheduled above keeps the delay it read when it was scheduled; 0.12 s
        // later the island is open.
        f.settings.hoverDelay = 5.0; // too late for the pending task
        f.scheduler.advance(0.12 + slack);
        QCOMPARE(f.model.state(), IslandState::expanded);

        f.settings.springResponse = 0.2; // springs are read at the change itself
        ChangeLog<IslandState> states(f.model.state);
        f.model.hoverChanged(false);
        f.scheduler.advance(0.35 + slack);
        // The collapse reads the new response: 0.2 × 0.85 = 0.17, with damping 0.9 and no blend.
        COMPARE_ANIMATION(states.last().animation, Animation(Spring{0.2 * 0.85, 0.9, 0}));
    }

    // ---- Song peek ----
    void songPeekRevealsAndReturnsToIdle()
    {
        IslandModelFixture f;
        ChangeLog<IslandState> states(f.model.state);
        // The peek opens at once with the expansion spring.
        f.model.songPeek();
        QCOMPARE(f.model.state(), IslandState::peek);
        COMPARE_ANIMATION(states.last().animation, defaultExpansion);

        f.scheduler.advance(2.0);
        // Started at 0 with the default 2.5 s, the peek ends at 2.5; this call at 2.0 leaves that
        // end alone, so 2.51 s finds it idle.
        f.model.songPeek(); // a peek in progress keeps its end time
        f.scheduler.advance(0.5 + slack);
        QCOMPARE(f.model.state(), IslandState::idle);
        COMPARE_ANIMATION(states.last().animation, defaultCollapse);
        // Only the open and the close, with no second open from the repeated call.
        QCOMPARE(states.count(), 2);
    }

    void songPeekOnlyFromIdle_data()
    {
        QTest::addColumn<IslandState>("from");
        QTest::newRow("expanded") << IslandState::expanded;
        QTest::newRow("peek") << IslandState::peek;
    }
    void songPeekOnlyFromIdle()
    {
        QFETCH(IslandState, from);
        IslandModelFixture f;
        f.model.state = from;
        ChangeLog<IslandState> states(f.model.state);
        f.model.songPeek();
        f.scheduler.advance(10);
        // From expanded or peek, songPeek writes nothing and schedules nothing that writes within
        // 10 s.
        QCOMPARE(states.count(), 0);
    }

    // The peek's end at 2.5 s only returns a peek to idle. Once hover has expanded the island at
    // 0.12 s, that end passes and the island stays expanded.
    void peekEndsQuietlyWhenSomethingElseMovedTheIsland()
    {
        IslandModelFixture f;
        f.model.songPeek();
        f.model.hoverEntered(true);
        f.scheduler.advance(0.12 + slack);
        QCOMPARE(f.model.state(), IslandState::expanded);
        f.scheduler.advance(5);
        QCOMPARE(f.model.state(), IslandState::expanded);
    }

    void cancelPendingPeekKeepsThePeekOpen()
    {
        IslandModelFixture f;
        f.model.songPeek();
        // Only the scheduled end of the peek is cancelled; the peek state is left in place.
        f.model.cancelPendingPeek();
        f.scheduler.advance(10);
        QCOMPARE(f.model.state(), IslandState::peek);
    }

    // ---- Quick-note hotkey ----
    void hotkeyOpensTheNoteFacetAndSchedulesNoCollapse()
    {
        IslandModelFixture f;
        f.model.songPeek();
        ChangeLog<IslandState> states(f.model.state);
        // Opens from a peek with the expansion spring and asks for the note facet.
        f.model.quickNoteHotkeyFired();
        QCOMPARE(f.model.state(), IslandState::expanded);
        QCOMPARE(f.model.requestedFacet(), std::optional(IslandFacet::note));
        COMPARE_ANIMATION(states.last().animation, defaultExpansion);
        // The hotkey schedules no auto-collapse; even 10 minutes later the island is open.
        f.scheduler.advance(600);
        QCOMPARE(f.model.state(), IslandState::expanded);
    }

    void hotkeyOffDoesNothing()
    {
        IslandModelFixture f;
        f.settings.quickNoteEnabled = false;
        f.model.quickNoteHotkeyFired();
        QCOMPARE(f.model.state(), IslandState::idle);
        // With quick note off the hotkey neither expands nor requests a facet.
        QVERIFY(!f.model.requestedFacet().has_value());
    }

    // Trace: expanded at 0.13, left at 0.13 with a collapse due at 0.48. The hotkey at 0.33 keeps
    // the island open and requests the note facet but leaves the collapse pending, so it is idle
    // by 0.49.
    void hotkeyWithACollapsePendingStillCollapses()
    {
        IslandModelFixture f;
        f.model.hoverEntered(true);
        f.scheduler.advance(0.12 + slack);
        f.model.hoverChanged(false);
        f.scheduler.advance(0.2);
        f.model.quickNoteHotkeyFired();
        QCOMPARE(f.model.state(), IslandState::expanded);
        QCOMPARE(f.model.requestedFacet(), std::optional(IslandFacet::note));
        f.scheduler.advance(0.15 + slack);
        QCOMPARE(f.model.state(), IslandState::idle);
    }

    // ---- Live activities ----
    void activityIsShownHeldAndCleared_data()
    {
        QTest::addColumn<LiveActivity>("shown");
        QTest::addColumn<double>("hold");
        // The expected hold per kind: a device banner stays 4.2 s, the charging, lock and unlock
        // banners 2.6 s, and the launch banner 3.0 s.
        QTest::newRow("device") << LiveActivity::device("Pods", DeviceKind::airpods) << 4.2;
        QTest::newRow("charging") << LiveActivity::charging(80) << 2.6;
        QTest::newRow("lock") << LiveActivity::lock() << 2.6;
        QTest::newRow("unlock") << LiveActivity::unlock() << 2.6;
        QTest::newRow("launch") << LiveActivity::launch() << 3.0;
    }
    void activityIsShownHeldAndCleared()
    {
        QFETCH(LiveActivity, shown);
        QFETCH(double, hold);
        IslandModelFixture f;
        // Set before the logs exist, so the expanded start is not recorded.
        f.model.state = IslandState::expanded;
        ChangeLog<std::optional<LiveActivity>> activities(f.model.activity);
        ChangeLog<IslandState> states(f.model.state);

        f.model.showActivity(shown, 0);
        // A zero delay still goes through the scheduler; runDue runs the tasks due now without
        // moving time.
        f.scheduler.runDue();
        QCOMPARE(f.model.activity(), std::optional(shown));
        QCOMPARE(f.model.state(), IslandState::idle); // the banner closes an expanded island
        COMPARE_ANIMATION(activities.last().animation, activityShow);
        // The banner and the closing of the island share the same activityShow transaction.
        COMPARE_ANIMATION(states.last().animation, activityShow);

        f.scheduler.advance(hold - slack);
        QCOMPARE(f.model.activity(), std::optional(shown));
        f.scheduler.advance(2 * slack);
        QVERIFY(!f.model.activity().has_value());
        COMPARE_ANIMATION(activities.last().animation, activityClear);
        // Two activity writes: the show and the clear.
        QCOMPARE(activities.count(), 2);

        f.scheduler.advance(60);
        QCOMPARE(f.model.state(), IslandState::idle); // stays idle until something expands it
        // Clearing the banner does not reopen the island; the only state write is the close at
        // show time.
        QCOMPARE(states.count(), 1);
    }

    void delayedActivityWaitsThenHolds()
    {
        IslandModelFixture f;
        // Trace: shown at 0.85 and held 2.6 s from then, so it clears at 3.45. It is absent at
        // 0.84, present at 0.86 and 3.44, and gone at 3.46.
        f.model.showActivity(LiveActivity::unlock(), 0.85);
        f.scheduler.advance(0.85 - slack);
        QVERIFY(!f.model.activity().has_value());
        f.scheduler.advance(2 * slack);
        QCOMPARE(f.model.activity(), std::optional(LiveActivity::unlock()));
        f.scheduler.advance(2.6 - 2 * slack);
        QVERIFY(f.model.activity().has_value());
        f.scheduler.advance(2 * slack);
        QVERIFY(!f.model.activity().has_value());
    }

    // Rows for delays that must be treated as zero. Positive infinity is not among them.
    void hostileActivityDelayShowsAtOnce_data()
    {
        QTest::addColumn<double>("delay");
        QTest::newRow("NaN") << notANumber;
        QTest::newRow("negative") << -4.0;
        QTest::newRow("-inf") << -infinity;
    }
    void hostileActivityDelayShowsAtOnce()
    {
        QFETCH(double, delay);
        IslandModelFixture f;
        f.model.showActivity(LiveActivity::lock(), delay);
        f.scheduler.runDue();
        QCOMPARE(f.model.activity(), std::optional(LiveActivity::lock()));
    }

    // The lock at 0.5 s replaces the unlock still waiting for its 0.85 s delay. The unlock is
    // never published, so the log holds only the lock and its clear.
    void lockWithinTheUnlockDelayWins()
    {
        IslandModelFixture f;
        ChangeLog<std::optional<LiveActivity>> activities(f.model.activity);
        f.model.showActivity(LiveActivity::unlock(), 0.85);
        f.scheduler.advance(0.5);
        f.model.showActivity(LiveActivity::lock(), 0);
        f.scheduler.advance(10);
        QCOMPARE(activities.count(), 2);
        QCOMPARE(activities.changes()[0].value, std::optional(LiveActivity::lock()));
        QVERIFY(!activities.changes()[1].value.has_value());
    }

    // Trace: the keyboard banner shows at 0, the charging banner at 1.0 and clears at 3.6. The
    // device's own end at 4.2 no longer applies.
    void newerActivityReplacesTheBannerAndItsHold()
    {
        IslandModelFixture f;
        ChangeLog<std::optional<LiveActivity>> activities(f.model.activity);
        f.model.showActivity(LiveActivity::device("Keys", DeviceKind::keyboard), 0);
        f.scheduler.advance(1.0);
        f.model.showActivity(LiveActivity::charging(42), 0);
        f.scheduler.runDue();
        QCOMPARE(f.model.activity(), std::optional(LiveActivity::charging(42)));
        // The device's own 4.2 s end is gone; the charging hold of 2.6 s runs from its show.
        f.scheduler.advance(2.6 - slack);
        QCOMPARE(f.model.activity(), std::optional(LiveActivity::charging(42)));
        f.scheduler.advance(2 * slack);
        QVERIFY(!f.model.activity().has_value());
        // Three writes: the device banner, the charging banner and the final clear.
        QCOMPARE(activities.count(), 3);
    }

    // A banner cancels both the pending hover expand and the peek's end; after 60 s the island is
    // idle and not expanded.
    void activityCancelsPendingHoverAndPeek()
    {
        IslandModelFixture f;
        f.model.songPeek();
        f.model.hoverEntered(true);
        f.model.showActivity(LiveActivity::lock(), 0);
        f.scheduler.advance(60);
        QCOMPARE(f.model.state(), IslandState::idle);

        // A direct assignment, so the expand above is not needed to reach the expanded state.
        f.model.state = IslandState::expanded;
        f.model.hoverChanged(false);
        // This banner cancels the collapse due 0.35 s after leaving, yet it only closes the island
        // when it appears at 1.0 s.
        f.model.showActivity(LiveActivity::lock(), 1.0);
        f.scheduler.advance(0.5); // the collapse would have fired at 0.35
        QCOMPARE(f.model.state(), IslandState::expanded);
        f.scheduler.advance(0.5 + slack);
        QCOMPARE(f.model.state(), IslandState::idle);
    }

    // Starting when the launch banner is requested, a 3.2 s window drops lock, unlock, device and
    // charging banners and song peeks. The window's end is inclusive: a request at exactly 3.2 s
    // goes through.
    void launchWindowDropsBannersAndPeeks_data()
    {
        QTest::addColumn<double>("after");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("shown");
        const QStringList requests{"lock", "unlock", "device", "charging", "peek"};
        for (const QString& request : requests) {
            const QByteArray name = request.toUtf8();
            QTest::newRow(name + " at once") << 0.0 << request << false;
            // 3.19 s is still inside the window and is dropped.
            QTest::newRow(name + " just inside") << 3.2 - slack << request << false;
            QTest::newRow(name + " at the end") << 3.2 << request << true;
            QTest::newRow(name + " after") << 4.0 << request << true;
        }
    }
    void launchWindowDropsBannersAndPeeks()
    {
        QFETCH(double, after);
        QFETCH(QString, request);
        QFETCH(bool, shown);
        IslandModelFixture f;
        f.model.showActivity(LiveActivity::launch(), 0);
        // For the "at once" rows this is advance(0), which still shows the launch banner at time
        // 0.
        f.scheduler.advance(after);
        // Collect from the request on, so the launch banner's own changes don't count.
        ChangeLog<std::optional<LiveActivity>> activities(f.model.activity);
        // A dropped peek leaves no state write, which is how the peek rows are judged.
        ChangeLog<IslandState> states(f.model.state);
        if (request == "peek") {
            f.model.songPeek();
        } else {
            const LiveActivity activity = request == "lock" ? LiveActivity::lock()
                : request == "unlock"                       ? LiveActivity::unlock()
                : request == "device"                       ? LiveActivity::device("Mouse", DeviceKind::mouse)
                                                            : LiveActivity::charging(5);
            // The unlock keeps its usual 0.85 s delay; the 30 s advance below covers it.
            f.model.showActivity(activity, request == "unlock" ? 0.85 : 0);
        }
        f.scheduler.advance(30);
        if (request == "peek") {
            QCOMPARE(states.count() > 0, shown);
        } else {
            // Only a non-launch banner counts as seen; the launch banner's clear is an empty
            // optional and is skipped.
            const bool sawIt = std::any_of(activities.changes().begin(), activities.changes().end(),
                                           [&](const auto& c) { return c.value && c.value->type() != LiveActivity::Case::launch; });
            QCOMPARE(sawIt, shown);
            // For the "at once" row the single allowed write is the launch banner's clear at 3.0
            // s. For the 3.19 s row that clear has already happened, so the log is empty.
            if (!shown) // a dropped request cancels nothing: the launch banner keeps its hold
                QVERIFY(activities.count() <= 1);
        }
    }

    // Trace: launch shown at 0, lock requested and dropped at 1.0. The launch banner is still up
    // at 2.99 and gone by 3.01, so its 3.0 s hold was not restarted.
    void droppedActivityLeavesTheLaunchBannerAlone()
    {
        IslandModelFixture f;
        f.model.showActivity(LiveActivity::launch(), 0);
        f.scheduler.runDue();
        f.scheduler.advance(1.0);
        f.model.showActivity(LiveActivity::lock(), 0);
        f.scheduler.advance(2.0 - slack);
        QCOMPARE(f.model.activity(), std::optional(LiveActivity::launch()));
        f.scheduler.advance(2 * slack);
        QVERIFY(!f.model.activity().has_value());
    }

    // ---- HUD ----
    void hudShowsUpdatesWithoutAnimationAndHides()
    {
        IslandModelFixture f;
        ChangeLog<std::optional<HUDState>> huds(f.model.hud);
        // The HUD appears without any scheduler step, using the hudShow spring.
        f.model.showHUD(HUDKind::volume, 0.5);
        QCOMPARE(f.model.hud(), std::optional(HUDState{HUDKind::volume, 0.5}));
        COMPARE_ANIMATION(huds.last().animation, hudShow);

        f.scheduler.advance(1.0);
        // A second press while the HUD is showing replaces it with no animation.
        f.model.showHUD(HUDKind::muted, 0.5625);
        QCOMPARE(f.model.hud(), std::optional(HUDState{HUDKind::muted, 0.5625}));
        COMPARE_ANIMATION(huds.last().animation, instant);

        // Held 1.4 s after the last press, not the first.
        f.scheduler.advance(1.4 - slack);
        QVERIFY(f.model.hud().has_value());
        f.scheduler.advance(2 * slack);
        QVERIFY(!f.model.hud().has_value());
        COMPARE_ANIMATION(huds.last().animation, hudClear);
        // Three writes: the show, the instant update and the hudClear hide.
        QCOMPARE(huds.count(), 3);
    }

    // A HUD replacement stays instant even when the caller wraps it in its own withAnimation
    // transaction.
    void hudReplacesWithoutAnimationEvenInsideATransaction()
    {
        IslandModelFixture f;
        f.model.showHUD(HUDKind::volume, 0.5);
        // Built after the first show, so only the replacement is recorded.
        ChangeLog<std::optional<HUDState>> huds(f.model.hud);
        withAnimation(Spring{1, 1, 0}, [&] { f.model.showHUD(HUDKind::brightness, 0.25); });
        COMPARE_ANIMATION(huds.last().animation, instant);
    }

    // A HUD over an expanded island overrides the size (288×70, radius 17) without writing the
    // state. Once its 1.4 s hold ends, the island is back to the expanded 480×200, radius 32.
    void hudWhileExpandedKeepsTheStateAndTakesTheHudSize()
    {
        IslandModelFixture f;
        f.model.state = IslandState::expanded;
        ChangeLog<IslandState> states(f.model.state);
        f.model.showHUD(HUDKind::brightness, 0.0625);
        QCOMPARE(f.model.currentSize(), QSizeF(288, 70));
        QCOMPARE(f.model.currentCornerRadius(), 17.0);
        f.scheduler.advance(1.4 + slack);
        QCOMPARE(f.model.currentSize(), QSizeF(480, 200));
        QCOMPARE(f.model.currentCornerRadius(), 32.0);
        QCOMPARE(states.count(), 0);
    }

    // ---- Reactions ----
    void reactionsAreFreshAndNotAnimated()
    {
        IslandModelFixture f;
        ChangeLog<std::optional<AuraReaction>> reactions(f.model.reaction);
        // Colours are passed as "#RRGGBB" strings; the checks below compare the parsed QColor
        // channels.
        f.model.reactBlink("#30D158", 2);
        f.model.reactBlink("#30D158", 2);
        f.model.reactSweep("#0A84FF");
        // The identical second blink still counts as a write, because each reaction has its own
        // id.
        QCOMPARE(reactions.count(), 3);
        const auto& first = *reactions.changes()[0].value;
        const auto& second = *reactions.changes()[1].value;
        const auto& sweep = *reactions.changes()[2].value;
        QVERIFY(first.id() != second.id()); // the same flash twice plays twice
        QVERIFY(first.kind().isBlink());
        QCOMPARE(first.kind().times(), 2);
        QCOMPARE(first.kind().color(), QColor(0x30, 0xD1, 0x58));
        QVERIFY(sweep.kind().isSweep());
        QCOMPARE(sweep.kind().color(), QColor(0x0A, 0x84, 0xFF));
        // Every reaction write carries the instant animation.
        for (const auto& change : reactions.changes())
            COMPARE_ANIMATION(change.animation, instant);
    }

    // ---- Size and corner radius ----
    void sizeAndRadiusFollowTheFirstMatchingRule_data()
    {
        QTest::addColumn<IslandState>("state");
        QTest::addColumn<bool>("media");
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<double>("content");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("radius");
        using S = IslandState;
        // The content column is expandedContentHeight. It only matters for expanded rows, where
        // the height is clamped to 200–720: 120 gives 200, 450 stays 450, 900 gives 720, and NaN
        // gives 200.
        QTest::newRow("idle, nothing") << S::idle << false << "" << 200.0 << QSizeF(196, 32) << 10.0;
        // A peek has the same size and radius as idle.
        QTest::newRow("peek looks like idle") << S::peek << false << "" << 200.0 << QSizeF(196, 32) << 10.0;
        // Media widens idle and peek to 280×34 with radius 17.
        QTest::newRow("idle with media") << S::idle << true << "" << 200.0 << QSizeF(280, 34) << 17.0;
        QTest::newRow("peek with media") << S::peek << true << "" << 200.0 << QSizeF(280, 34) << 17.0;
        QTest::newRow("expanded, short content") << S::expanded << false << "" << 120.0 << QSizeF(480, 200) << 32.0;
        QTest::newRow("expanded, tall content") << S::expanded << true << "" << 900.0 << QSizeF(480, 720) << 32.0;
        QTest::newRow("expanded, content between") << S::expanded << false << "" << 450.0 << QSizeF(480, 450) << 32.0;
        QTest::newRow("expanded, unmeasured content") << S::expanded << false << "" << notANumber << QSizeF(480, 200) << 32.0;
        // A HUD outranks a banner; the device banner set on the same row makes no difference.
        QTest::newRow("HUD over everything") << S::expanded << false << "hud+device" << 200.0 << QSizeF(288, 70) << 17.0;
        QTest::newRow("device banner") << S::idle << false << "device" << 200.0 << QSizeF(322, 92) << 17.0;
        QTest::newRow("charging banner") << S::idle << true << "charging" << 200.0 << QSizeF(290, 86) << 17.0;
        QTest::newRow("lock banner") << S::idle << false << "lock" << 200.0 << QSizeF(270, 86) << 17.0;
        QTest::newRow("unlock banner") << S::idle << false << "unlock" << 200.0 << QSizeF(270, 86) << 17.0;
        QTest::newRow("launch banner") << S::idle << false << "launch" << 200.0 << QSizeF(300, 96) << 17.0;
        // A banner outranks the expanded size.
        QTest::newRow("banner while expanded") << S::expanded << false << "lock" << 200.0 << QSizeF(270, 86) << 17.0;
        // A drop over an expanded island fixes the height at 172, whatever the content height.
        QTest::newRow("file dragged over, expanded") << S::expanded << true << "drop" << 900.0 << QSizeF(480, 172) << 32.0;
        QTest::newRow("file dragged over, short content") << S::expanded << false << "drop" << 120.0 << QSizeF(480, 172) << 32.0;
        // A drop over an island that is not expanded changes nothing.
        QTest::newRow("file dragged over, not yet expanded") << S::idle << false << "drop" << 200.0 << QSizeF(196, 32) << 10.0;
        QTest::newRow("HUD over a drag") << S::expanded << false << "hud+drop" << 200.0 << QSizeF(288, 70) << 17.0;
    }
    // Only published properties are written, without scheduling, so the size and radius are read
    // straight from the current values.
    void sizeAndRadiusFollowTheFirstMatchingRule()
    {
        QFETCH(IslandState, state);
        QFETCH(bool, media);
        QFETCH(QString, overlay);
        QFETCH(double, content);
        QFETCH(QSizeF, size);
        QFETCH(double, radius);
        IslandModelFixture f;
        f.model.state = state;
        f.model.hasMedia = media;
        f.model.expandedContentHeight = content;
        // "hud" and "drop" are matched by contains so "hud+drop" sets both. The banner kinds are
        // matched exactly, except "device", which is also matched by contains.
        if (overlay.contains("hud"))
            f.model.hud = HUDState{HUDKind::volume, 0.5};
        if (overlay.contains("drop"))
            f.model.shelf().dropActive = true;
        if (overlay.contains("device"))
            f.model.activity = LiveActivity::device("Pods", DeviceKind::airpods);
        else if (overlay == "charging")
            f.model.activity = LiveActivity::charging(50);
        else if (overlay == "lock")
            f.model.activity = LiveActivity::lock();
        else if (overlay == "unlock")
            f.model.activity = LiveActivity::unlock();
        else if (overlay == "launch")
            f.model.activity = LiveActivity::launch();
        QCOMPARE(f.model.currentSize(), size);
        QCOMPARE(f.model.currentCornerRadius(), radius);
    }

    // The idle size with no media and no overlay is the notchSize of whichever metrics are
    // assigned.
    void sizeFollowsReplacedMetrics()
    {
        IslandModelFixture f;
        IslandMetrics metrics;
        metrics.notchSize = QSizeF(230, 38);
        f.model.metrics = metrics;
        QCOMPARE(f.model.currentSize(), QSizeF(230, 38));
    }

    // ---- The open island's caches ----
    void closingLetsTheOpenIslandsCachesGoAfterADelay_data()
    {
        // Each row closes an expanded island a different way; all four must lead to one release,
        // cacheReleaseDelay after the close.
        QTest::addColumn<QString>("closing");
        QTest::newRow("collapse") << "collapse";
        QTest::newRow("down to a peek") << "peek";
        QTest::newRow("the pointer leaves") << "hover";
        QTest::newRow("a banner") << "banner";
    }
    void closingLetsTheOpenIslandsCachesGoAfterADelay()
    {
        QFETCH(QString, closing);
        IslandModelFixture f;
        // Registered before the first opening, so every release the model triggers is logged.
        ReleaseLog log(f.fakes.caches);
        f.model.setState(IslandState::expanded);
        // An island that stays open for 60 s releases nothing.
        f.scheduler.advance(60);
        QVERIFY(log.steps.isEmpty());
        // Snapshot of the fake's closing count, so the check below needs exactly one more.
        const quint64 closings = f.fakes.caches.closings();
        double closedAt = f.scheduler.now();
        if (closing == "collapse") {
            f.model.setState(IslandState::idle);
        } else if (closing == "peek") {
            f.model.setState(IslandState::peek);
        } else if (closing == "hover") {
            f.model.hoverChanged(false);
            // When the pointer leaves, the island only closes when the auto-collapse fires, so the
            // release delay counts from then.
            closedAt += f.settings.autoCollapse();
        } else {
            // Called without a delay argument; the banner closes the expanded island, and the
            // release is timed from that moment.
            f.model.showActivity(LiveActivity::lock());
        }
        // Advances to 0.01 s before the close time plus cacheReleaseDelay, measured from the
        // current time.
        f.scheduler.advance(closedAt - f.scheduler.now() + IslandModel::cacheReleaseDelay - slack);
        QCOMPARE(f.model.state(), closing == "peek" ? IslandState::peek : IslandState::idle);
        // The close is reported to the caches at once, before the release runs.
        QCOMPARE(f.fakes.caches.closings(), closings + 1);
        QVERIFY(log.steps.isEmpty());
        f.scheduler.advance(2 * slack);
        // The step after the caches (handing the memory back) comes once they have let go.
        QCOMPARE(log.steps, QStringList({"cache", "after"}));
        // An hour later nothing has run again; the release is a one-off per close.
        f.scheduler.advance(3600);
        QCOMPARE(log.steps.size(), 2);
    }

    void reopeningBeforeTheReleaseKeepsTheCaches()
    {
        IslandModelFixture f;
        ReleaseLog log(f.fakes.caches);
        f.model.setState(IslandState::expanded);
        f.model.setState(IslandState::idle);
        // Reopening halfway through the delay cancels the pending release.
        f.scheduler.advance(IslandModel::cacheReleaseDelay / 2);
        f.model.setState(IslandState::expanded);
        // Open for an hour with no release.
        f.scheduler.advance(3600);
        QVERIFY(log.steps.isEmpty());
        // Its next closing counts from then.
        f.model.setState(IslandState::idle);
        f.scheduler.advance(IslandModel::cacheReleaseDelay + slack);
        QCOMPARE(log.steps, QStringList({"cache", "after"}));
    }

    // Only closing an expanded island schedules a release; the scheduler's pending count proves
    // nothing else was queued.
    void anIslandThatStaysClosedSchedulesNoRelease()
    {
        IslandModelFixture f;
        ReleaseLog log(f.fakes.caches);
        // Peeks and banners are not openings; neither is a state set again.
        f.model.state = IslandState::peek;
        f.model.state = IslandState::idle;
        f.model.state = IslandState::idle;
        QCOMPARE(f.scheduler.pendingCount(), 0);
        // Once the release has run after a closing, nothing is left waiting either.
        f.model.setState(IslandState::expanded);
        f.model.setState(IslandState::idle);
        // The release runs and leaves nothing queued.
        f.scheduler.advance(IslandModel::cacheReleaseDelay + slack);
        QCOMPARE(f.scheduler.pendingCount(), 0);
        f.model.state = IslandState::peek;
        f.model.state = IslandState::idle;
        QCOMPARE(f.scheduler.pendingCount(), 0);
        // The one release from the single expanded-to-idle closing: "cache" then "after".
        QCOMPARE(log.steps.size(), 2);
    }

    void stopCancelsAPendingRelease()
    {
        IslandModelFixture f;
        ReleaseLog log(f.fakes.caches);
        f.model.setState(IslandState::expanded);
        f.model.setState(IslandState::idle);
        // Stop cancels the release scheduled by the close above, so nothing runs even an hour
        // later.
        f.model.stop();
        f.scheduler.advance(3600);
        QVERIFY(log.steps.isEmpty());
    }

    // ---- Stop and lifetime ----
    void startAndStopKeepTheirOrder()
    {
        LifecycleOrderFixture f;
        // Enabled so that start also begins clipboard polling.
        f.settings.clipboardEnabled = true;
        f.model->start();
        // start() does not begin system sampling; that waits for setSystemMonitoring.
        QCOMPARE(f.running(), QString("now playing, clipboard, tray, power, lock, media keys, hotkey"));
        // Turned on so the stop log below shows where the system monitor stops.
        f.model->setSystemMonitoring(true);
        f.model->stop();
        // After stop, none of the observers listed by running() is still active.
        QCOMPARE(f.running(), QString());
        QCOMPARE(f.log, (QStringList{
                            // Started after now playing, the clipboard and the tray; before the
                            // live-activity monitor, the media keys and the hotkey.
                            "power on: now playing, clipboard, tray, power",
                            "lock on: now playing, clipboard, tray, power, lock",
                            // Stopped after those three; before the system monitor, then the
                            // live-activity monitor before the media keys and the hotkey.
                            "power off: system, lock, media keys, hotkey",
                            "lock off: media keys, hotkey",
                        }));
    }

    // Each row leaves one kind of delayed task pending before stop.
    void stopCancelsEveryPendingTask_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::newRow("expand") << "expand";
        QTest::newRow("collapse") << "collapse";
        QTest::newRow("peek") << "peek";
        QTest::newRow("activity before its show") << "activity delay";
        QTest::newRow("activity during its hold") << "activity hold";
        QTest::newRow("hud") << "hud";
    }
    void stopCancelsEveryPendingTask()
    {
        QFETCH(QString, pending);
        IslandModelFixture f;
        if (pending == "expand") {
            f.model.hoverEntered(true);
        } else if (pending == "collapse") {
            f.model.state = IslandState::expanded;
            f.model.hoverChanged(false);
        } else if (pending == "peek") {
            f.model.songPeek();
        } else if (pending == "activity delay") {
            f.model.showActivity(LiveActivity::unlock(), 0.85);
        } else if (pending == "activity hold") {
            f.model.showActivity(LiveActivity::lock(), 0);
            // Runs the zero-delay show so that only the banner's hold is pending.
            f.scheduler.runDue();
        } else {
            f.model.showHUD(HUDKind::volume, 0.5);
        }
        int changes = 0;
        // Connected after the setup, so writes made by the setup itself are not counted.
        connect(&f.model, &ObservableObject::changed, [&] { ++changes; });
        f.model.stop();
        // An hour is past every delay, including the 3600 s cap, so any surviving task would have
        // fired.
        f.scheduler.advance(3600);
        QCOMPARE(changes, 0); // the published state keeps its last values
    }

    // Settings and the scheduler are declared before the model, so they outlive it. The test
    // checks that tasks left pending at reset, and a later settings change, never reach the
    // destroyed model.
    void pendingTasksOutliveTheModelHarmlessly()
    {
        MemoryUserDefaults defaults;
        FakeLoginItemService loginItems;
        FakeSystemLog log;
        SettingsModel settings(defaults, loginItems, log);
        VirtualScheduler scheduler;
        IslandTestServices fakes;
        auto model = std::make_unique<IslandModel>(settings, scheduler, fakes.services());
        model->hoverEntered(true);
        model->songPeek();
        model->showActivity(LiveActivity::unlock(), 0.85);
        model->showHUD(HUDKind::volume, 0.5);
        // Destroys the model while expand, peek, unlock and HUD tasks are still queued.
        model.reset();
        // Runs every task that was pending when the model went away.
        scheduler.advance(3600);
        settings.hoverDelay = 0.2; // nothing left listening
    }
};

// Runs the suite with a QCoreApplication and no GUI application. The moc include below is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(IslandModelTest)
#include "tst_islandmodel.moc"
