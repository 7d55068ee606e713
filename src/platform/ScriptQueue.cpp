#include "platform/ScriptQueue.h"

#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct ScriptQueue::State {
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable idle;
    int pending = 0;
};

ScriptQueue::ScriptQueue(ScriptRunner& runner, QObject* parent)
    : QObject(parent), m_runner(runner), m_state(std::make_shared<State>())
{
    m_thread.setObjectName(QString::fromLatin1(label));
}

ScriptQueue::~ScriptQueue()
{
    m_state->stopping = true;
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

void ScriptQueue::submit(QString source, Completion completion)
{
    if (!m_worker) {
        m_worker = new QObject;
        m_worker->moveToThread(&m_thread);
        m_thread.start();
    }
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->pending;
    }
    auto state = m_state;
    ScriptRunner* runner = &m_runner;
    // Events posted to one thread are delivered in the order they were posted: this is the FIFO.
    QMetaObject::invokeMethod(
        m_worker,
        [state, runner, source = std::move(source), completion = std::move(completion)] {
            if (!state->stopping) {
                std::optional<QString> output = runner->run(source);
                if (completion)
                    completion(std::move(output));
            }
            std::lock_guard lock(state->mutex);
            if (--state->pending == 0)
                state->idle.notify_all();
        },
        Qt::QueuedConnection);
}

bool ScriptQueue::waitForIdle(int timeoutMs)
{
    std::unique_lock lock(m_state->mutex);
    return m_state->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_state->pending == 0; });
}

bool ScriptQueue::isIdle() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->pending == 0;
}
