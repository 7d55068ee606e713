/*
 * Drives FrameClient objects from a single scheduler timer. wake registers a client with the time
 * it wants a tick; tick calls every due client and stores the next time that client asks for;
 * scheduleAt keeps one pending timer at the earliest wanted time, no sooner than a frame interval
 * after the last tick. Removed or settled clients are marked with a null pointer and erased only
 * when no tick is running, so the list is never reshaped while tick indexes into it.
 */
#include "core/FrameTicker.h"

#include "core/FrameClient.h"

#include <algorithm>
#include <cmath>

namespace {
// A real timer fires a little after its due time, never before; this only absorbs rounding.
constexpr double dueTolerance = 1e-6;
} // namespace

FrameTicker::FrameTicker(Scheduler& scheduler, double frameInterval)
    : m_scheduler(scheduler),
      m_frameInterval(std::isfinite(frameInterval) && frameInterval > 0 ? frameInterval : 1.0 / 60.0)
{
}

FrameTicker::~FrameTicker() { m_pending.cancel(); }

void FrameTicker::wake(FrameClient* client, double time)
{
    if (!client)
        return;
    // A non-finite wake time means now.
    const double wanted = std::isfinite(time) ? time : m_scheduler.now();
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [client](const Entry& e) { return e.client == client; });
    if (entry == m_entries.end())
        m_entries.push_back({client, wanted});
    else
        entry->wanted = std::min(entry->wanted, wanted);
    // During a tick nothing is scheduled here; the tick schedules from earliestWanted when it
    // ends.
    if (!m_ticking)
        scheduleAt(std::max(wanted, m_lastTick + m_frameInterval));
}

void FrameTicker::remove(FrameClient* client)
{
    for (Entry& entry : m_entries) {
        if (entry.client == client)
            entry.client = nullptr;
    }
    if (m_ticking)
        return; // the tick compacts the list when it ends
    std::erase_if(m_entries, [](const Entry& e) { return e.client == nullptr; });
    if (m_entries.empty()) {
        m_pending.cancel();
        m_pendingTime = std::numeric_limits<double>::infinity();
    }
}

bool FrameTicker::isRunning() const { return m_pending.isPending(); }

int FrameTicker::clientCount() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.client; }));
}

void FrameTicker::tick()
{
    const double now = m_scheduler.now();
    m_pendingTime = std::numeric_limits<double>::infinity();
    m_lastTick = now;
    ++m_tickCount;
    m_ticking = true;
    // Clients woken during the tick are appended and wait for the next one.
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        FrameClient* client = m_entries[i].client;
        // Cleared entries and clients not yet due are skipped.
        if (!client || m_entries[i].wanted > now + dueTolerance)
            continue;
        const std::optional<double> next = client->frame(now);
        // A client removed during its own frame call has a null slot, so its returned time is
        // ignored.
        if (m_entries[i].client != client)
            continue; // removed while it ran
        if (next)
            m_entries[i].wanted = *next;
        else
            m_entries[i].client = nullptr;
    }
    m_ticking = false;
    std::erase_if(m_entries, [](const Entry& e) { return e.client == nullptr; });
    if (!m_entries.empty())
        scheduleAt(std::max(earliestWanted(), now + m_frameInterval));
}

void FrameTicker::scheduleAt(double time)
{
    // An existing timer due no later than the requested time is kept.
    if (m_pending.isPending() && m_pendingTime <= time + dueTolerance)
        return;
    m_pending.cancel();
    m_pendingTime = time;
    m_pending = m_scheduler.after(time - m_scheduler.now(), [this] { tick(); }, this);
}

double FrameTicker::earliestWanted() const
{
    double earliest = std::numeric_limits<double>::infinity();
    for (const Entry& entry : m_entries) {
        if (entry.client)
            earliest = std::min(earliest, entry.wanted);
    }
    return earliest;
}
