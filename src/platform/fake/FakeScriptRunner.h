#pragma once

#include "platform/ScriptRunner.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <functional>
#include <optional>
#include <vector>

/// A script runner for tests: records every text in the order run, answers from a table of
/// exact texts or predicates, can hold each run until the test releases it, and notes whether
/// two runs ever overlapped or one ran on the main thread.
class FakeScriptRunner : public ScriptRunner {
public:
    using Answer = std::function<std::optional<QString>(const QString& source)>;

    std::optional<QString> run(const QString& source) override;
    /// Lets every held run finish and holds no later one, as a real runner ends its script.
    void cancel() override { setHolding(false); }

    /// Answers `source` with `output` (nothing stands for a script error).
    void answer(const QString& source, std::optional<QString> output);
    /// Answers every text that `matches` accepts by calling `answer` (on the queue's thread).
    void answerWhen(std::function<bool(const QString&)> matches, Answer answer);
    /// What texts matching nothing get; nothing by default.
    void setDefaultAnswer(std::optional<QString> output);

    /// While holding, each run waits inside the runner until `release` lets it finish.
    void setHolding(bool holding);
    /// Lets the oldest held run (or the next run to come) finish.
    void release(int count = 1);
    /// Runs that have started and are waiting to be released.
    int heldCount() const;

    QStringList scripts() const;
    int runCount() const;
    void clearScripts();
    bool overlapped() const;
    bool ranOnMainThread() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_released;
    QStringList m_scripts;
    std::vector<std::pair<QString, std::optional<QString>>> m_exact;
    std::vector<std::pair<std::function<bool(const QString&)>, Answer>> m_rules;
    std::optional<QString> m_default;
    bool m_holding = false;
    int m_releases = 0;
    int m_held = 0;
    bool m_running = false;
    bool m_overlapped = false;
    bool m_ranOnMainThread = false;
};
