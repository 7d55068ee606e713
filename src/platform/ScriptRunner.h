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
};
