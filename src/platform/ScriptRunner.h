#pragma once

#include <QString>

#include <optional>

/// Runs one player script and answers its text result.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;

    /// Runs `source` to the end and returns its text result; nothing when the script is not
    /// understood, fails, or produces no text. Called on the script queue's thread only, never
    /// on the main thread, and never twice at once.
    virtual std::optional<QString> run(const QString& source) = 0;

    /// Makes the script running now, and every later one, end at once without a result; the
    /// program is quitting and must not wait for a player. Safe to call from any thread.
    virtual void cancel() {}
};
