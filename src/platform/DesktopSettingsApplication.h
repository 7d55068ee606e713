#pragma once

#include <QString>

/// The desktop's own settings application, under the bundle identifier a workspace finds and
/// launches it by (`Workspace::applicationForBundleIdentifier`). On Linux that is GNOME's, KDE's
/// or Xfce's settings program, whichever is installed first in that order.
namespace DesktopSettingsApplication {

inline const QString bundleIdentifier = QStringLiteral("com.apple.systempreferences");

} // namespace DesktopSettingsApplication
