#pragma once

#include "core/Scheduler.h"

#include <cstdint>
#include <map>
#include <utility>

/// A scheduler whose time moves only when a test advances it. Due work runs in time order
/// (ties in the order it was scheduled), each step seeing `now()` at its own due time.
class VirtualScheduler : public Scheduler {
public:
    explicit VirtualScheduler(QDateTime wallStart = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));

    double now() const override { return m_now; }
    QDateTime wallNow() const override;

    /// Moves time forward by `seconds`, running everything that falls due on the way.
    void advance(double seconds);
    /// Runs everything already due without moving time.
    void runDue() { advance(0); }
    int pendingCount() const { return static_cast<int>(m_queue.size()); }

protected:
    void schedule(double seconds, std::function<void()> fn) override;

private:
    double m_now = 1000.0;
    double m_start = 1000.0;
    QDateTime m_wallStart;
    uint64_t m_sequence = 0;
    std::map<std::pair<double, uint64_t>, std::function<void()>> m_queue;
};
