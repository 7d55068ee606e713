#pragma once

#include "model/ViewEnvironment.h"

#include <QString>

#include <functional>

class Scheduler;
class SettingsModel;
class SettingsTheme;

/// What every settings page works with, none owned: the window's theme, the services and stores
/// a view may reach, and the window's toast. A page built over one needs no window around it.
struct SettingsPageContext {
    SettingsTheme& theme;
    const ViewEnvironment& environment;
    /// Shows `message` in the window's toast.
    std::function<void(const QString& message)> showToast;

    SettingsModel& settings() const { return environment.settings; }
    Scheduler& scheduler() const { return environment.scheduler; }
};
