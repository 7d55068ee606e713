#pragma once

#include "model/Permissions.h"
#include "model/ViewEnvironment.h"

#include <QObject>
#include <QString>

#include <functional>

/// The two permissions the settings window shows, as last read, and the ways to ask for them.
/// Reading never asks the user; asking answers at the next reading.
class SettingsPermissions : public QObject {
    Q_OBJECT
public:
    /// `showToast` says what could not be done.
    SettingsPermissions(const ViewEnvironment& environment, std::function<void(const QString&)> showToast,
                        QObject* parent = nullptr);

    bool axGranted() const { return m_axGranted; }
    PermissionState autoState() const { return m_autoState; }
    /// Reads both states again, without asking the user.
    void refresh();
    void requestAccessibility();
    /// Asks for the players' permission, then reads both states again.
    void requestAutomation();
    /// Opens the desktop's own settings application (the privacy anchor has no counterpart there);
    /// says so when none can be started.
    void openPrivacyPane(const QString& anchor);

signals:
    void changed();

private:
    const ViewEnvironment& m_environment;
    std::function<void(const QString&)> m_showToast;
    bool m_axGranted = false;
    PermissionState m_autoState = PermissionState::unknown;
};
