/*
 * One mutex guards every member. Each run records its text and notes overlap and main-thread use.
 * If holding is on, it blocks until a release is granted, then answers from exact matches, then
 * predicate rules, then the default.
 */
#include "platform/fake/FakeScriptRunner.h"

#include "core/MainThread.h"

std::optional<QString> FakeScriptRunner::run(const QString& source)
{
    QMutexLocker lock(&m_mutex);
    // A run can enter while another is still running only because a held run's wait, or a rule's
    // call, lets go of the mutex.
    if (m_running)
        m_overlapped = true;
    m_running = true;
    if (isMainThread())
        m_ranOnMainThread = true;
    m_scripts.append(source);
    if (m_holding) {
        ++m_held;
        // Releases are counted, so a release granted before a run arrives lets it pass without
        // waiting; the loop also absorbs spurious wakeups.
        while (m_releases == 0)
            m_released.wait(&m_mutex);
        --m_releases;
        --m_held;
    }
    std::optional<QString> output = m_default;
    bool answered = false;
    // Every exact entry is checked, so the last entry added for the same text wins.
    for (const auto& [text, reply] : m_exact) {
        if (text == source) {
            output = reply;
            answered = true;
        }
    }
    if (!answered) {
        for (const auto& [matches, answer] : m_rules) {
            if (matches(source)) {
                Answer chosen = answer;
                // The rule runs without the lock, so it can call back into this runner; the copy
                // stays valid if another thread adds rules meanwhile.
                lock.unlock();
                output = chosen(source);
                lock.relock();
                break;
            }
        }
    }
    m_running = false;
    return output;
}

void FakeScriptRunner::answer(const QString& source, std::optional<QString> output)
{
    QMutexLocker lock(&m_mutex);
    m_exact.emplace_back(source, std::move(output));
}

void FakeScriptRunner::answerWhen(std::function<bool(const QString&)> matches, Answer answer)
{
    QMutexLocker lock(&m_mutex);
    m_rules.emplace_back(std::move(matches), std::move(answer));
}

void FakeScriptRunner::setDefaultAnswer(std::optional<QString> output)
{
    QMutexLocker lock(&m_mutex);
    m_default = std::move(output);
}

void FakeScriptRunner::setHolding(bool holding)
{
    QMutexLocker lock(&m_mutex);
    m_holding = holding;
    if (!holding) {
        // Grants one release per waiting run, so each waiting run finishes and later runs skip the
        // wait.
        m_releases += m_held;
        m_released.wakeAll();
    }
}

void FakeScriptRunner::release(int count)
{
    QMutexLocker lock(&m_mutex);
    m_releases += count;
    m_released.wakeAll();
}

int FakeScriptRunner::heldCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_held;
}

QStringList FakeScriptRunner::scripts() const
{
    QMutexLocker lock(&m_mutex);
    return m_scripts;
}

int FakeScriptRunner::runCount() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_scripts.size());
}

void FakeScriptRunner::clearScripts()
{
    QMutexLocker lock(&m_mutex);
    m_scripts.clear();
}

bool FakeScriptRunner::overlapped() const
{
    QMutexLocker lock(&m_mutex);
    return m_overlapped;
}

bool FakeScriptRunner::ranOnMainThread() const
{
    QMutexLocker lock(&m_mutex);
    return m_ranOnMainThread;
}
