/*
 * Builds the General settings page from four parts: a card of launch, display and menu-bar
 * settings, one card for each permission row, and a card holding the reset row. The display
 * picker's options come from `displayOptions` over the screen provider. They are rebuilt whenever
 * the screens change and every time the page is shown, and on each showing the permissions are
 * refreshed too. The reset row's click runs the `askToReset` callback handed in by the page's
 * owner.
 */
#include "settings/GeneralPage.h"

#include "model/SettingsModel.h"
#include "platform/ScreenProvider.h"
#include "settings/PermissionRow.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsPermissions.h"

#include <algorithm>

GeneralPage::GeneralPage(const SettingsPageContext& context, SettingsPermissions& permissions,
                         std::function<void()> askToReset, QWidget* parent)
    : SettingsPage(parent), m_screens(context.environment.screens), m_permissions(permissions)
{
    SettingsTheme& theme = context.theme;
    SettingsModel& settings = context.settings();

    auto* general = new SettingsCard(theme);
    general->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("launchAtLogin"),
                                                        QStringLiteral("Launch at login"),
                                                        QStringLiteral("Start Nimbrel when you log in"),
                                                        settings.launchAtLogin));
    QWidget* display = SettingsRows::pickerRow(theme, QStringLiteral("displayTarget"), QStringLiteral("Target display"),
                                               QStringLiteral("Where the island appears \u00B7 changes live"),
                                               settings.displayTarget, displayOptions(m_screens));
    // `pickerRow` builds its own `MenuPicker`; `findChild` fetches the first one under the row so
    // later screen changes can replace its options.
    m_displays = display->findChild<MenuPicker*>();
    general->addRowAfterDivider(display);
    general->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("showMenuBarIcon"),
                                                        QStringLiteral("Show menu-bar icon"),
                                                        QStringLiteral("Off: reach Nimbrel by right-clicking the island"),
                                                        settings.showMenuBarIcon));
    addCard(general);

    addHeader(SettingsRows::sectionHeader(theme, QStringLiteral("Permissions")));
    m_accessibility = new PermissionRow(theme, permissions, PermissionRow::Permission::accessibility);
    auto* accessibility = new SettingsCard(theme);
    accessibility->addRow(m_accessibility);
    addCard(accessibility);
    m_automation = new PermissionRow(theme, permissions, PermissionRow::Permission::automation);
    auto* automation = new SettingsCard(theme);
    automation->addRow(m_automation);
    addCard(automation);

    m_reset = new ResetRow(theme);
    m_reset->setObjectName(QStringLiteral("resetAll"));
    // The callback is moved into the connection, so the page itself keeps no copy of it.
    connect(m_reset, &ResetRow::clicked, this, std::move(askToReset));
    auto* reset = new SettingsCard(theme);
    reset->addRow(m_reset);
    addCard(reset);

    // A display connected or removed while the page shows is offered (or withdrawn) at once.
    connect(&m_screens, &ScreenProvider::changed, this, [this] { m_displays->setOptions(displayOptions(m_screens)); });
}

MenuPicker::Options GeneralPage::displayOptions(const ScreenProvider& screens)
{
    // The two fixed choices always come first, with the stored values "auto" and "main".
    MenuPicker::Options options{{QStringLiteral("auto"), QStringLiteral("Automatic")},
                                {QStringLiteral("main"), QStringLiteral("Main display")}};
    QList<ScreenInfo> offered = screens.screens();
    // A display nothing identifies cannot be chosen: its choice could not be found again.
    offered.removeIf([](const ScreenInfo& screen) { return screen.id.isEmpty(); });
    // A display with an empty name is labelled by its identifier instead.
    auto nameOf = [](const ScreenInfo& screen) { return screen.name.isEmpty() ? screen.id : screen.name; };
    for (const ScreenInfo& screen : offered) {
        QString label = nameOf(screen);
        // Two displays of one model are told apart by where they are plugged in.
        auto namesake = [&](const ScreenInfo& other) { return &other != &screen && nameOf(other) == label; };
        // Two displays both named X, on connectors DP-1 and DP-2, become "X (DP-1)" and "X
        // (DP-2)". The check always compares the unsuffixed names, because `nameOf` reads the
        // original entries. A namesake with an empty connector keeps the bare name.
        if (!screen.connector.isEmpty() && std::ranges::any_of(offered, namesake))
            label += QStringLiteral(" (") + screen.connector + u')';
        // The option stores the display's identifier, not its label, so renaming a connector does
        // not lose the choice.
        options.append({screen.id, label});
    }
    return options;
}

void GeneralPage::showEvent(QShowEvent* event)
{
    // The base handler runs first. The options are then rebuilt and the permissions re-read, so
    // changes made while the page was hidden show at once.
    SettingsPage::showEvent(event);
    m_displays->setOptions(displayOptions(m_screens));
    m_permissions.refresh();
}
