#pragma once

#include "core/Subscription.h"

#include <QObject>

#include <functional>

class HotkeyController;
class QKeyEvent;
class SettingsModel;

/// Takes the quick-note shortcut from a real key press. While recording, it watches every key press
/// the application receives, on any page and in any of its windows, and consumes it: a key held
/// with at least one of Shift, Control, Alt (Option) and Super (Command) is stored (key code, then
/// modifier bits, then the display text) and ends the recording; a key without one, or a key that
/// types a character held with Shift alone, is refused with `refuse` and recording goes on. A key
/// the stored shortcuts have no code for is consumed and stores nothing. Modifier and lock keys
/// pressed alone pass untouched, as do key releases. The hotkey lets go of its system-wide grab
/// while recording, so the shortcut in force can be pressed again and recorded.
class ShortcutRecorder : public QObject {
    Q_OBJECT
public:
    /// `refuse` shows the message for a key without modifiers.
    ShortcutRecorder(SettingsModel& settings, HotkeyController& hotkey, std::function<void(const QString&)> refuse,
                     QObject* parent = nullptr);
    ~ShortcutRecorder() override;

    bool isRecording() const { return m_recording; }
    /// Whether the application-wide key watch is installed.
    bool isWatching() const { return m_watching; }

    void toggleRecording();
    void startRecording();
    /// Ends a recording (nothing is stored) and removes the key watch.
    void stopRecording();

    /// The message for a key without modifiers.
    static QString refusal();

signals:
    void recordingChanged(bool recording);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleRecordedKey(const QKeyEvent& event);
    void refuse();

    SettingsModel& m_settings;
    HotkeyController& m_hotkey;
    std::function<void(const QString&)> m_refuse;
    Subscription m_hotkeyPause;
    bool m_recording = false;
    bool m_watching = false;
};
