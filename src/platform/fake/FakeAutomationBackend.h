/*
 * AutomationBackend for tests. status answers from a table that setStatus fills, or the fallback
 * for unknown bundles. It logs each query's bundle, ask flag and calling thread, so a test can
 * check which thread asked.
 */
#pragma once

#include "platform/AutomationBackend.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QThread>

/// Answers from a status table (unknown applications answer `fallback`) and records every query.
class FakeAutomationBackend final : public AutomationBackend {
public:
    explicit FakeAutomationBackend(int fallback = -1744) : m_fallback(fallback) {}

    void setStatus(const QString& bundleID, int status)
    {
        QMutexLocker lock(&m_mutex);
        m_table.insert(bundleID, status);
    }

    // The call is logged before the lookup, so unknown applications are recorded too. The mutex
    // lets queries come from a worker thread while a test reads calls and threads.
    int status(const QString& bundleID, bool ask) override
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append({bundleID, ask});
        m_threads.append(QThread::currentThread());
        return m_table.value(bundleID, m_fallback);
    }

    QList<QPair<QString, bool>> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    QList<QThread*> threads() const
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_table;
    QList<QPair<QString, bool>> m_calls;
    QList<QThread*> m_threads;
    int m_fallback;
};
