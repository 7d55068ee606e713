#pragma once

#include "core/Scheduler.h"

#include <QObject>

#include <limits>
#include <optional>
#include <vector>

class FrameClient;

/// The one display-rate tick that drives every moving value and view clock of a scheduler
/// (`Scheduler::frameTicker()`). It runs only while a client wants ticks: with every animation
/// settled and every view clock stopped, no task of it is pending, so an idle island costs
/// nothing. Ticks come at most every `frameInterval()`; while only view clocks run, the ticker
/// sleeps until the earliest of them is due instead of ticking at the display rate.
class FrameTicker : public QObject {
    Q_OBJECT
public:
    explicit FrameTicker(Scheduler& scheduler, double frameInterval = 1.0 / 60.0);
    ~FrameTicker() override;

    Scheduler& scheduler() const { return m_scheduler; }
    double frameInterval() const { return m_frameInterval; }

    /// Asks for a tick of `client` at `time` or soon after (at or before now: the next frame).
    /// Adds the client when the ticker does not know it yet.
    void wake(FrameClient* client, double time);
    /// Forgets `client`; it gets no further tick. Safe during a tick, also for the client being ticked.
    void remove(FrameClient* client);

    bool isRunning() const;
    int clientCount() const;
    /// Ticks so far: what an idle program must not add to.
    int tickCount() const { return m_tickCount; }

private:
    struct Entry {
        FrameClient* client;
        double wanted;
    };

    void tick();
    void scheduleAt(double time);
    double earliestWanted() const;

    Scheduler& m_scheduler;
    const double m_frameInterval;
    std::vector<Entry> m_entries;
    bool m_ticking = false;
    TaskHandle m_pending;
    double m_pendingTime = std::numeric_limits<double>::infinity();
    double m_lastTick = -std::numeric_limits<double>::infinity();
    int m_tickCount = 0;
};
