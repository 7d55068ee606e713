#pragma once

#include "core/MainThread.h"
#include "support/LoadedMachine.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

/// Waits until every worker of the program is idle (every WorkerPool and Qt's global pool have
/// nothing queued or running) and what they handed back to the main thread has
/// been handled, without starting more work. False when work is still running after `timeoutMs`.
/// A pool an object owns itself (a selection reader's) is that object's to wait for.
inline bool waitUntilWorkersIdle(int timeoutMs = LoadedMachine::waitMs)
{
    const auto allIdle = [] {
        return WorkerPool::waitForAllDone(0) && QThreadPool::globalInstance()->waitForDone(0);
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
