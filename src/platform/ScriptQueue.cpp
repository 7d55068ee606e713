/*
 * Runs scripts on one worker thread, created on first submission. enqueue appends a Job under the
 * shared State's mutex and wakes the thread. serve takes jobs in order, runs each without the
 * lock, calls its completion, then marks it finished. The thread lambda shares the State, so the
 * State lives as long as the thread does. `pending` counts the waiting jobs plus the running one,
 * and waitForIdle and isIdle read it.
 */
#include "platform/ScriptQueue.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

struct Job {
    QString source;
    ScriptQueue::Completion completion;
};

} // namespace

struct ScriptQueue::State {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable idle;
    std::deque<Job> waiting;
    int pending = 0; // waiting plus the one running
    bool stopping = false;

    /// The worker thread's loop. The scripts are not events of the thread: a runner that waits
    /// for its replies in a local event loop must not start the next script from inside it.
    void serve(ScriptRunner& runner)
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                // Once stopping is set, the loop returns without taking any job still queued.
                work.wait(lock, [this] { return stopping || !waiting.empty(); });
                if (stopping)
                    return;
                job = std::move(waiting.front());
                waiting.pop_front();
            }
            // The lock is released here, so submit and isIdle never wait on a slow script.
            std::optional<QString> output = runner.run(job.source);
            if (job.completion)
                job.completion(std::move(output));
            // The job is counted after its completion, so waitForIdle also waits for the
            // completion to finish.
            finished(1);
        }
    }

    void finished(int count)
    {
        std::lock_guard lock(mutex);
        pending -= count;
        if (pending == 0)
            idle.notify_all();
    }
};

ScriptQueue::ScriptQueue(ScriptRunner& runner, QObject* parent)
    : QObject(parent), m_runner(runner), m_state(std::make_shared<State>())
{
}

ScriptQueue::~ScriptQueue()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        // Only the dropped waiting jobs are subtracted here; the running job subtracts itself in
        // finished, so pending can still reach zero.
        m_state->pending -= int(m_state->waiting.size());
        m_state->waiting.clear();
        m_state->work.notify_all();
    }
    // stopping is already set, so once the cancelled script returns, serve exits at its next check
    // instead of taking another job.
    m_runner.cancel();
    if (m_thread)
        m_thread->wait();
}

void ScriptQueue::submit(QString source, Completion completion)
{
    enqueue(std::move(source), std::move(completion), false);
}

bool ScriptQueue::submitUnlessWaiting(QString source, Completion completion)
{
    return enqueue(std::move(source), std::move(completion), true);
}

bool ScriptQueue::enqueue(QString source, Completion completion, bool joinWaiting)
{
    if (!m_thread) {
        auto state = m_state;
        ScriptRunner* runner = &m_runner;
        m_thread.reset(QThread::create([state, runner] { state->serve(*runner); }));
        m_thread->setObjectName(QString::fromLatin1(label));
        m_thread->start();
    }
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping)
        return false;
    // Only the newest waiting job is compared: poll then poll joins, but poll, command, poll adds
    // the second poll.
    if (joinWaiting && !m_state->waiting.empty() && m_state->waiting.back().source == source)
        return false;
    m_state->waiting.push_back(Job{std::move(source), std::move(completion)});
    ++m_state->pending;
    m_state->work.notify_one();
    return true;
}

bool ScriptQueue::waitForIdle(int timeoutMs)
{
    std::unique_lock lock(m_state->mutex);
    // The predicate is checked again on each wake, so a spurious wake cannot end the wait before
    // pending is zero.
    return m_state->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_state->pending == 0; });
}

bool ScriptQueue::isIdle() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->pending == 0;
}
