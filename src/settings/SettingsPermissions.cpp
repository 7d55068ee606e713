#include "settings/SettingsPermissions.h"

#include "platform/AccessibilityTrust.h"
#include "platform/DesktopSettingsApplication.h"
#include "platform/Workspace.h"

#include <QPointer>

SettingsPermissions::SettingsPermissions(const ViewEnvironment& environment,
                                         std::function<void(const QString&)> showToast, QObject* parent)
    : QObject(parent), m_environment(environment), m_showToast(std::move(showToast))
{
}

void SettingsPermissions::refresh()
{
    m_axGranted = m_environment.accessibilityTrust.isTrusted();
    m_autoState = Permissions::combinedAutomationState(m_environment.automation);
    emit changed();
}

void SettingsPermissions::requestAccessibility()
{
    // The answer comes at the next re-read, typically when the user returns to the program.
    m_environment.accessibilityTrust.requestTrust();
}

void SettingsPermissions::requestAutomation()
{
    Permissions::requestAutomation(m_environment.automation, [self = QPointer<SettingsPermissions>(this)] {
        if (self)
            self->refresh();
    });
}

void SettingsPermissions::openPrivacyPane(const QString& anchor)
{
    // The desktop's settings have no privacy panes to point at: its settings application opens at
    // its start. No address of the original platform is ever handed to the desktop.
    Q_UNUSED(anchor);
    Workspace& workspace = m_environment.workspace;
    const std::optional<QString> application =
        workspace.applicationForBundleIdentifier(DesktopSettingsApplication::bundleIdentifier);
    if (!application || !workspace.openApplication(*application))
        m_showToast(QStringLiteral("No system settings application found"));
}
