#pragma once

#include "platform/ScriptRunner.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QThread;

/// One worker thread that runs scripts strictly one at a time, in the order they were
/// submitted, so polls, commands and artwork scripts never overlap and never block the main
/// thread. The thread starts on first use.
class ScriptQueue : public QObject {
    Q_OBJECT
public:
    static constexpr const char* label = "com.local.Quillhaven.applescript";

    using Completion = std::function<void(std::optional<QString>)>;

    explicit ScriptQueue(ScriptRunner& runner, QObject* parent = nullptr);
    /// Drops the scripts that have not started and cancels the one running now, so quitting
    /// never waits for a player that does not answer.
    ~ScriptQueue() override;

    /// Runs `source` after everything submitted before it; `completion` is called with the
    /// output on the queue's thread.
    void submit(QString source, Completion completion);
    /// Like `submit`, unless the last script submitted is the same text and has not started
    /// yet: that one then stands for both (it reads the same state, once), nothing is added and
    /// `completion` is dropped. Answers whether a script was added.
    bool submitUnlessWaiting(QString source, Completion completion);

    /// Waits until every submitted script and its completion has run; false on time-out.
    bool waitForIdle(int timeoutMs);
    bool isIdle() const;

private:
    struct State;

    bool enqueue(QString source, Completion completion, bool joinWaiting);

    ScriptRunner& m_runner;
    std::shared_ptr<State> m_state;
    std::unique_ptr<QThread> m_thread;
};
