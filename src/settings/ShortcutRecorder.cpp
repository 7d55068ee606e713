#include "settings/ShortcutRecorder.h"

#include "controllers/HotkeyController.h"
#include "controllers/MacKeyTranslation.h"
#include "model/SettingsModel.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

/// Keys that only modify or lock others: the desktop sends them as key presses of their own, the
/// original platform does not, so the recorder lets them through unseen.
bool isModifierOrLockKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

ShortcutRecorder::ShortcutRecorder(SettingsModel& settings, HotkeyController& hotkey,
                                   std::function<void(const QString&)> refuse, QObject* parent)
    : QObject(parent), m_settings(settings), m_hotkey(hotkey), m_refuse(std::move(refuse))
{
}

ShortcutRecorder::~ShortcutRecorder() { stopRecording(); }

QString ShortcutRecorder::refusal() { return QStringLiteral("Use at least one modifier (Ctrl, Alt, Shift, Super)"); }

void ShortcutRecorder::toggleRecording()
{
    if (m_recording)
        stopRecording();
    else
        startRecording();
}

void ShortcutRecorder::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    // The shortcut in force is grabbed from the whole display: its press would never get here.
    m_hotkeyPause = m_hotkey.pauseGlobalGrab();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Installed last, it sees each key before the quick-note hotkey's own watch does.
        app->installEventFilter(this);
        m_watching = true;
    }
    emit recordingChanged(true);
}

void ShortcutRecorder::stopRecording()
{
    const bool wasRecording = m_recording;
    m_recording = false;
    if (m_watching) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        m_watching = false;
    }
    // The shortcut is grabbed again, the new one when a key has just been stored.
    m_hotkeyPause.reset();
    if (wasRecording)
        emit recordingChanged(false);
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!m_recording || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (isModifierOrLockKey(key.key()))
        return false;
    // Accepted, so no shortcut of any window takes the key and delivery ends here.
    event->accept();
    if (type == QEvent::KeyPress)
        handleRecordedKey(key);
    return true;
}

void ShortcutRecorder::refuse()
{
    if (m_refuse)
        m_refuse(refusal());
}

void ShortcutRecorder::handleRecordedKey(const QKeyEvent& event)
{
    const quint64 modifiers = MacKeyTranslation::macFlags(event.modifiers()) & MacKeyTranslation::kModifierMask;
    if (modifiers == 0) {
        refuse();
        return;
    }
    // A key the stored shortcuts have no code for (Print, Menu, media keys) cannot be stored: the
    // press is consumed and recording goes on.
    const std::optional<KeyEvent> pressed = KeyEvent::from(event);
    if (!pressed)
        return;
    // Shift alone only changes the character a key types: grabbed, that capital letter (or Tab
    // backwards) would be taken from every program on the display.
    if (modifiers == MacKeyTranslation::kShift && MacKeyTranslation::typesCharacter(pressed->keyCode)) {
        refuse();
        return;
    }
    m_settings.quickNoteHotkeyKeyCode = static_cast<qint64>(pressed->keyCode);
    m_settings.quickNoteHotkeyModifiers = static_cast<qint64>(modifiers);
    m_settings.quickNoteHotkey =
        HotkeyController::hotkeyDisplayString(modifiers, HotkeyController::hotkeyKeyName(*pressed));
    stopRecording();
}
