/*
 * Holds two callback lists: release runs every cache's release callback, then the after-release
 * steps, which returnFreedMemory can also run alone.
 */
#include "core/ReleasableCaches.h"

ReleasableCaches& ReleasableCaches::shared()
{
    // A function-local static, built on first use.
    static ReleasableCaches caches;
    return caches;
}

Subscription ReleasableCaches::add(std::function<void()> release) { return m_releases.add(std::move(release)); }

Subscription ReleasableCaches::addAfterRelease(std::function<void()> step)
{
    return m_afterRelease.add(std::move(step));
}

void ReleasableCaches::release()
{
    m_releases.forEach([](const std::function<void()>& release) { release(); });
    returnFreedMemory();
}

void ReleasableCaches::returnFreedMemory()
{
    m_afterRelease.forEach([](const std::function<void()>& step) { step(); });
}
