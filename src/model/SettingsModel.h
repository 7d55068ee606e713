#pragma once

#include "controllers/NoteSettings.h"
#include "core/ObservableObject.h"
#include "core/Published.h"
#include "model/LoginItem.h"
#include "model/WidgetID.h"

#include <QList>
#include <QString>

#include <map>

class LoginItemService;
class SystemLog;
class UserDefaults;

/// Registered defaults that consumers also fall back to when a stored value is not a number.
namespace SettingsDefaults {
inline constexpr double hoverDelay = 0.12;
inline constexpr double autoCollapse = 0.35;
inline constexpr double peekDuration = 2.5;
inline constexpr double springResponse = 0.42;
inline constexpr double springDamping = 0.68;
} // namespace SettingsDefaults

/// The user's settings. Every setting is a published property stored under its own key in the
/// defaults domain at every assignment, also one that leaves the value unchanged: the value is
/// stored, then written, then observers are told. `launchAtLogin` is not stored; it mirrors the
/// login item and assigning it registers or unregisters the item. No ranges are checked here:
/// consumers clamp where a value turns into behaviour.
class SettingsModel : public ObservableObject {
    Q_OBJECT
public:
    using WidgetEnabledMap = std::map<WidgetID, bool>;
    using WidgetOrder = QList<WidgetID>;

    /// Registers the defaults and reads every setting; writes nothing.
    SettingsModel(UserDefaults& defaults, LoginItemService& loginItems, SystemLog& log, QObject* parent = nullptr);
    ~SettingsModel() override;

    /// Puts every setting back to its default by ordinary assignments (so every key ends up with an
    /// explicit stored value) and turns launch at login off.
    void resetAll();

    UserDefaults& defaults() const { return m_defaults; }
    /// The five quick-note settings, for the notes controller.
    NoteSettings noteSettings() const;

    static WidgetEnabledMap defaultWidgetEnabled();
    static WidgetOrder defaultWidgetOrder();

    Published<bool> expandOnHover{this};
    Published<double> hoverDelay{this};
    Published<double> autoCollapse{this};
    Published<double> peekDuration{this};
    Published<bool> showSongPeek{this};
    Published<bool> showChargingPeek{this};
    Published<bool> launchAtLogin{this};
    Published<QString> displayTarget{this};
    Published<bool> showMenuBarIcon{this};
    Published<double> springResponse{this};
    Published<double> springDamping{this};
    Published<QString> accentHex{this};
    Published<bool> showAura{this};
    Published<bool> showShadow{this};
    Published<WidgetEnabledMap> enabled{this};
    Published<WidgetOrder> order{this};
    Published<bool> clipboardEnabled{this};
    Published<qint64> clipboardHistorySize{this};
    Published<double> clipboardPollInterval{this};
    Published<bool> clipboardIgnoreSensitive{this};
    Published<bool> clipboardClearOnQuit{this};
    Published<bool> fileTrayEnabled{this};
    Published<qint64> fileTrayMaxItems{this};
    Published<bool> fileTrayRemoveAfterDrop{this};
    Published<bool> fileTrayPersist{this};
    Published<bool> quickNoteEnabled{this};
    Published<QString> quickNoteHotkey{this};
    Published<qint64> quickNoteHotkeyKeyCode{this};
    Published<qint64> quickNoteHotkeyModifiers{this};
    Published<QString> quickNoteFormat{this};
    Published<bool> quickNoteTimestamp{this};
    Published<double> quickNoteAutosave{this};
    Published<QString> quickNoteSaveLocation{this};
    Published<bool> quickNoteReopenLast{this};

private:
    void registerDefaults();
    void readStoredValues();
    void connectStorage();
    void applyLoginItem(bool enabled);

    UserDefaults& m_defaults;
    LoginItem m_loginItem;
    bool m_correctingLoginItem = false;
};
