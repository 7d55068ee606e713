#pragma once

#include "settings/MenuPicker.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsPageContext.h"

#include <functional>

class PermissionRow;
class ResetRow;
class ScreenProvider;
class SettingsPermissions;

/// The General page: launch at login, the display that carries the island, the tray icon; the
/// Accessibility and Automation permissions; the way to reset everything. Each time it comes on
/// screen it reads both permissions and the list of displays again.
class GeneralPage : public SettingsPage {
    Q_OBJECT
public:
    /// `askToReset` opens the window's reset confirmation.
    GeneralPage(const SettingsPageContext& context, SettingsPermissions& permissions, std::function<void()> askToReset,
                QWidget* parent = nullptr);

    /// "Automatic", "Main display", then every display that has an identifier, under its name;
    /// displays of the same name carry their connector too ("DELL U2720Q (DP-2)").
    static MenuPicker::Options displayOptions(const ScreenProvider& screens);

    MenuPicker& displayPicker() const { return *m_displays; }
    PermissionRow& accessibilityRow() const { return *m_accessibility; }
    PermissionRow& automationRow() const { return *m_automation; }
    ResetRow& resetRow() const { return *m_reset; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ScreenProvider& m_screens;
    SettingsPermissions& m_permissions;
    MenuPicker* m_displays = nullptr;
    PermissionRow* m_accessibility;
    PermissionRow* m_automation;
    ResetRow* m_reset;
};
