#pragma once

#include <QString>
#include <QUrl>

#include <optional>

/// Finding and launching installed applications, and opening addresses.
class Workspace {
public:
    virtual ~Workspace() = default;

    /// The installed application registered for `bundleIdentifier`, as a reference that
    /// `openApplication` takes; nothing when none is installed.
    virtual std::optional<QString> applicationForBundleIdentifier(const QString& bundleIdentifier) const = 0;
    /// Launches the application; false when it could not be started.
    virtual bool openApplication(const QString& application) = 0;
    /// Opens `url` with the program registered for its scheme; nothing happens when there is none.
    virtual void openUrl(const QUrl& url) = 0;
};
