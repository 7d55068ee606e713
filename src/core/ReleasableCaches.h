#pragma once

#include "core/ObserverList.h"
#include "core/Subscription.h"

#include <QtGlobal>

#include <functional>

/// What the open island keeps to draw quickly and the closed island does without. Each such
/// cache registers how it lets go; a short time after the island closes, its model calls
/// `release` once (a re-opening before then cancels that), so a quick re-opening still finds
/// everything while an island left closed costs what it cost before it opened.
///
/// A cache the closed island draws from too keeps what was used since the island last closed:
/// it notes `closings()` with each use and lets go of what was last used before.
///
/// Main thread only.
class ReleasableCaches {
public:
    ReleasableCaches() = default;
    ReleasableCaches(const ReleasableCaches&) = delete;
    ReleasableCaches& operator=(const ReleasableCaches&) = delete;

    /// The registry every cache of the program joins.
    static ReleasableCaches& shared();

    /// Calls `release` at every release until the handle is dropped.
    [[nodiscard]] Subscription add(std::function<void()> release);
    /// Calls `step` after every release, once each cache has let go (to hand the freed memory
    /// back to the system), until the handle is dropped.
    [[nodiscard]] Subscription addAfterRelease(std::function<void()> step);

    /// The island closed: what is drawn from now on is what the closed island draws.
    void islandClosed() { ++m_closings; }
    /// How many times the island closed so far.
    quint64 closings() const { return m_closings; }

    /// Lets every registered cache go, then runs the steps after it.
    void release();
    /// Runs only the steps after a release: for work that has just freed a lot of memory of its
    /// own (a large list decoded or encoded) while the caches are still of use.
    void returnFreedMemory();

private:
    ObserverList<std::function<void()>> m_releases;
    ObserverList<std::function<void()>> m_afterRelease;
    quint64 m_closings = 0;
};
