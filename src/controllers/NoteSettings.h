#pragma once

#include <QString>

/// The quick-note settings the notes controller works by. A default-made value holds the
/// settings' defaults, which the settings store registers from here.
struct NoteSettings {
    static constexpr double kDefaultAutosaveDelay = 1.5;

    /// Whether a saved note starts with the date and time.
    bool prependTimestamp = true;
    /// "markdown"; anything else writes plain text.
    QString format = QStringLiteral("markdown");
    /// Seconds after the last keystroke before the draft is stored.
    double autosaveDelay = kDefaultAutosaveDelay;
    /// "icloud", "onmymac" or "notes".
    QString saveLocation = QStringLiteral("icloud");
    /// Whether the first configuration brings back the stored draft.
    bool reopenLast = false;

    bool operator==(const NoteSettings&) const = default;
};
