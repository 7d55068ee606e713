/*
 * Each WorkerPool adds itself to a process-wide list when made and leaves it when destroyed.
 * stopAll and waitForAllDone wait on a copy of that list taken under its mutex, so no lock is held
 * while waiting. Stopping happens once per pool: abandon pools drop queued jobs and call cancel,
 * and finish pools keep theirs.
 */
#include "core/WorkerPool.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<WorkerPool*> pools;
};

/// Never destroyed: pools that live as long as the process may still be in it when static
/// objects go.
Registry& registry()
{
    static auto* pools = new Registry;
    return *pools;
}

std::vector<WorkerPool*> registeredPools()
{
    Registry& known = registry();
    const std::lock_guard lock(known.mutex);
    return known.pools;
}

} // namespace

WorkerPool::WorkerPool(int threads, AtEnd atEnd, std::function<void()> cancel)
    : m_atEnd(atEnd), m_cancel(std::move(cancel))
{
    setMaxThreadCount(threads);
    Registry& known = registry();
    const std::lock_guard lock(known.mutex);
    known.pools.push_back(this);
}

WorkerPool::~WorkerPool()
{
    {
        Registry& known = registry();
        const std::lock_guard lock(known.mutex);
        // Removed before stopping, so a later stopAll no longer lists this pool.
        std::erase(known.pools, this);
    }
    beginStop();
    waitForDone();
}

bool WorkerPool::isStopping() const { return m_stopping.load(); }

void WorkerPool::beginStop()
{
    if (m_stopping.exchange(true))
        return;
    if (m_atEnd == AtEnd::finish)
        return;
    clear();
    if (m_cancel)
        m_cancel();
}

bool WorkerPool::stopAll(std::chrono::milliseconds abandonAfter)
{
    const std::vector<WorkerPool*> pools = registeredPools();
    // Every pool is told first, so their jobs wind down together.
    for (WorkerPool* pool : pools)
        pool->beginStop();
    // Finish pools are waited for without bound before the deadline starts, so their jobs take
    // nothing from the abandon time.
    for (WorkerPool* pool : pools) {
        if (pool->m_atEnd == AtEnd::finish)
            pool->waitForDone();
    }
    const QDeadlineTimer deadline(abandonAfter);
    bool allDone = true;
    for (WorkerPool* pool : pools) {
        if (pool->m_atEnd == AtEnd::abandon)
            allDone = pool->waitForDone(int(deadline.remainingTime())) && allDone;
    }
    return allDone;
}

bool WorkerPool::waitForAllDone(int msecs)
{
    const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs));
    const std::vector<WorkerPool*> pools = registeredPools();
    return std::all_of(pools.begin(), pools.end(),
                       [&](WorkerPool* pool) { return pool->waitForDone(int(deadline.remainingTime())); });
}
