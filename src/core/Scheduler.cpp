/*
 * Shared TaskHandle state holds a cancel mark and a count of waiting phases. after and every
 * create that state and add phases through schedule, whose callbacks decrement the count and run
 * the step only if the task is not cancelled and the owner, when one was given, still exists.
 */
#include "core/Scheduler.h"

#include "core/FrameTicker.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

void TaskHandle::cancel()
{
    if (m_state)
        m_state->cancelled = true;
}

bool TaskHandle::isCancelled() const { return m_state && m_state->cancelled; }

bool TaskHandle::isPending() const { return m_state && !m_state->cancelled && m_state->pendingPhases > 0; }

namespace {
// NaN, infinities and negatives all become 0.
double nonNegativeSeconds(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0; }
} // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() = default;

FrameTicker& Scheduler::frameTicker()
{
    // Built lazily, so a scheduler that never animates makes no ticker.
    if (!m_frameTicker)
        m_frameTicker = std::make_unique<FrameTicker>(*this);
    return *m_frameTicker;
}

TaskHandle Scheduler::after(double seconds, std::function<void()> step, QObject* owner)
{
    TaskHandle task;
    task.m_state = std::make_shared<TaskHandle::State>();
    then(task, seconds, std::move(step), owner);
    return task;
}

void Scheduler::then(const TaskHandle& task, double seconds, std::function<void()> step, QObject* owner)
{
    auto state = task.m_state;
    if (!state || state->cancelled)
        return;
    // Counted before scheduling so isPending is true at once; the callback decrements it even when
    // cancelled.
    ++state->pendingPhases;
    // ownerGiven tells an owner that was null from the start apart from one destroyed later, which
    // the QPointer alone cannot.
    const bool ownerGiven = owner != nullptr;
    QPointer<QObject> guard(owner);
    schedule(nonNegativeSeconds(seconds), [state, guard, ownerGiven, step = std::move(step)] {
        --state->pendingPhases;
        if (state->cancelled || (ownerGiven && !guard))
            return;
        step();
    });
}

TaskHandle Scheduler::every(double interval, std::function<void()> tick, QObject* owner)
{
    TaskHandle task;
    task.m_state = std::make_shared<TaskHandle::State>();
    // A zero interval would spin; consumers clamp to their own floors, this only keeps time moving.
    const double period = std::max(nonNegativeSeconds(interval), 0.001);
    repeatPhase(task, period, std::make_shared<const std::function<void()>>(std::move(tick)), owner);
    return task;
}

void Scheduler::repeatPhase(const TaskHandle& task, double interval,
                            std::shared_ptr<const std::function<void()>> tick, QObject* owner)
{
    // Each tick schedules the next phase only after running, so every interval is measured from
    // when the previous callback fired, not from a fixed start.
    then(task, interval, [this, task, interval, tick, owner] {
        (*tick)();
        repeatPhase(task, interval, tick, owner);
    }, owner);
}
