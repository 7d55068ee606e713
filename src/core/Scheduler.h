#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class FrameTicker;

/// A delayed task. Cancelling marks it; every phase checks the mark when it wakes, so a
/// cancelled task does nothing more. Copies share the task; cancelling is idempotent.
class TaskHandle {
public:
    TaskHandle() = default;

    void cancel();
    bool isCancelled() const;
    /// True while the task exists, is not cancelled and has a phase still to run.
    bool isPending() const;

private:
    friend class Scheduler;
    struct State {
        bool cancelled = false;
        int pendingPhases = 0;
    };
    std::shared_ptr<State> m_state;
};

/// Every delay, timer and "now" of the program goes through one scheduler: real in the app,
/// virtual in tests, so hold times are exact and tests never sleep.
class Scheduler {
public:
    Scheduler();
    virtual ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Monotonic seconds; only differences mean anything. Counts time spent suspended.
    virtual double now() const = 0;
    /// Wall-clock time, for dates that are shown or stored.
    virtual QDateTime wallNow() const = 0;

    /// Runs `step` on the main thread after `seconds` (negative or non-finite counts as 0), unless
    /// the task is cancelled first or `owner` (when given) is destroyed.
    TaskHandle after(double seconds, std::function<void()> step, QObject* owner = nullptr);

    /// Adds a further phase to `task`: it runs after `seconds` unless the task is cancelled first,
    /// so a multi-phase task cancels as one unit.
    void then(const TaskHandle& task, double seconds, std::function<void()> step, QObject* owner = nullptr);

    /// Runs `tick` every `interval` seconds until the handle is cancelled.
    TaskHandle every(double interval, std::function<void()> tick, QObject* owner = nullptr);

    /// The one frame ticker of this clock, made on first use: every moving value and view clock
    /// that runs on this scheduler shares its tick.
    FrameTicker& frameTicker();

protected:
    /// Runs `fn` once after `seconds` (already sanitised, finite and >= 0).
    virtual void schedule(double seconds, std::function<void()> fn) = 0;

private:
    std::unique_ptr<FrameTicker> m_frameTicker;

    void repeatPhase(const TaskHandle& task, double interval, std::shared_ptr<const std::function<void()>> tick,
                     QObject* owner);
};
