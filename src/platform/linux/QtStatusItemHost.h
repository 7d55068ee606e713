#pragma once

#include "platform/StatusItemHost.h"

/// The tray through `QSystemTrayIcon`: a StatusNotifierItem on the session bus when a watcher
/// runs (KDE, GNOME with the AppIndicator extension, most panels), the XEmbed tray otherwise.
class QtStatusItemHost final : public StatusItemHost {
public:
    std::unique_ptr<StatusItem> create(const QIcon& icon, const QString& name,
                                       const QList<StatusMenuEntry>& menu) override;
};
