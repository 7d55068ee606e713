#pragma once

#include <QString>

/// Whether this program may control another application (the players, the notes application).
class AutomationBackend {
public:
    virtual ~AutomationBackend() = default;

    /// The permission status for the application with `bundleID`: 0 allowed, -1744 the user has
    /// not been asked, -1743 refused, anything else unknown. With `ask`, the system may ask the
    /// user first and this call waits for the answer. Safe to call from any thread.
    virtual int status(const QString& bundleID, bool ask) = 0;
};
