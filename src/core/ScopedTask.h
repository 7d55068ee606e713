#pragma once

#include "core/Scheduler.h"

#include <utility>

/// A task that ends with its holder: destroying the holder, or giving it another task, cancels
/// the task it held. For owners whose pending work must not outlive them.
class ScopedTask {
public:
    ScopedTask() = default;
    /// Implicit, so a holder takes what `Scheduler::after` returns.
    ScopedTask(TaskHandle task) : m_task(std::move(task)) {}
    ~ScopedTask() { m_task.cancel(); }

    ScopedTask(const ScopedTask&) = delete;
    ScopedTask& operator=(const ScopedTask&) = delete;
    ScopedTask(ScopedTask&& other) noexcept : m_task(std::exchange(other.m_task, TaskHandle())) {}
    ScopedTask& operator=(ScopedTask&& other) noexcept
    {
        if (this != &other)
            *this = std::exchange(other.m_task, TaskHandle());
        return *this;
    }
    ScopedTask& operator=(TaskHandle task)
    {
        m_task.cancel();
        m_task = std::move(task);
        return *this;
    }

    void cancel() { m_task.cancel(); }
    bool isCancelled() const { return m_task.isCancelled(); }
    bool isPending() const { return m_task.isPending(); }

private:
    TaskHandle m_task;
};
