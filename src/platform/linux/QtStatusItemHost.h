#pragma once

#include "platform/StatusItemHost.h"

/// The desktop's tray: a StatusNotifierItem on the session bus when a panel's watcher runs (KDE,
/// GNOME with the AppIndicator extension, most panels), which opens its menu where the panel says
/// the item is; the XEmbed tray through `QSystemTrayIcon` otherwise.
class QtStatusItemHost final : public StatusItemHost {
public:
    std::unique_ptr<StatusItem> create(const QIcon& icon, const QString& name,
                                       const QList<StatusMenuEntry>& menu) override;
};
