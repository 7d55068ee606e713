#pragma once

#include "core/MainThread.h"
#include "support/LoadedMachine.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <algorithm>

/// Waits until every worker of the program is idle (the pools made with makeUnawaitedPool and Qt's
/// global pool have nothing queued or running) and what they handed back to the main thread has
/// been handled, without starting more work. False when work is still running after `timeoutMs`.
/// A pool an object owns itself (a selection reader's) is that object's to wait for.
inline bool waitUntilWorkersIdle(int timeoutMs = LoadedMachine::waitMs)
{
    const auto allIdle = [] {
        QList<QThreadPool*> pools = unawaitedPools();
        pools.append(QThreadPool::globalInstance());
        return std::all_of(pools.cbegin(), pools.cend(), [](QThreadPool* pool) { return pool->waitForDone(0); });
    };
    return QTest::qWaitFor(
        [&] {
            if (!allIdle())
                return false;
            QCoreApplication::sendPostedEvents();
            return allIdle();
        },
        timeoutMs);
}
