#pragma once

#include "platform/ScriptRunner.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

/// One worker thread that runs scripts strictly one at a time, in the order they were
/// submitted, so polls, commands and artwork scripts never overlap and never block the main
/// thread. The thread starts on first use.
class ScriptQueue : public QObject {
    Q_OBJECT
public:
    static constexpr const char* label = "com.local.Quillhaven.applescript";

    using Completion = std::function<void(std::optional<QString>)>;

    explicit ScriptQueue(ScriptRunner& runner, QObject* parent = nullptr);
    /// Drops the scripts that have not started and waits for the one running now.
    ~ScriptQueue() override;

    /// Runs `source` after everything submitted before it; `completion` is called with the
    /// output on the queue's thread.
    void submit(QString source, Completion completion);

    /// Waits until every submitted script and its completion has run; false on time-out.
    bool waitForIdle(int timeoutMs);
    bool isIdle() const;

private:
    struct State;

    ScriptRunner& m_runner;
    std::shared_ptr<State> m_state;
    QThread m_thread;
    QObject* m_worker = nullptr;
};
