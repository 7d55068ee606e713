/*
 * Keeps a virtual clock starting at 1000 s and a queue keyed by due time and scheduling sequence;
 * advance sets the clock to each item's due time before running it.
 */
#include "core/VirtualScheduler.h"


#include <cmath>

VirtualScheduler::VirtualScheduler(QDateTime wallStart) : m_wallStart(std::move(wallStart)) {}

QDateTime VirtualScheduler::wallNow() const
{
    return m_wallStart.addMSecs(static_cast<qint64>(std::llround((m_now - m_start) * 1000.0)));
}

void VirtualScheduler::advance(double seconds)
{
    const double target = m_now + seconds;
    while (!m_queue.empty() && m_queue.begin()->first.first <= target) {
        // Extracted before running, so a callback may schedule more; work it schedules within the
        // target runs in this same advance.
        auto node = m_queue.extract(m_queue.begin());
        m_now = node.key().first;
        node.mapped()();
    }
    m_now = target;
}

void VirtualScheduler::schedule(double seconds, std::function<void()> fn)
{
    m_queue.emplace(std::make_pair(m_now + seconds, m_sequence++), std::move(fn));
}
