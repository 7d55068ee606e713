/*
 * A move-only handle that owns one cancel callback. The callback runs at most once: when the
 * handle is reset, moved-assigned over, or destroyed.
 */
#pragma once

#include <functional>
#include <utility>

/// Keeps a subscription, observer, timer or grab alive; releasing the handle ends it.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    ~Subscription() { reset(); }

    void reset()
    {
        // Exchanging before the call clears the handle first, so a cancel callback that reaches
        // back into this handle finds it already empty.
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};
