#pragma once

#include "platform/Workspace.h"

#include <QHash>
#include <QString>
#include <QStringList>

/// Applications found through their freedesktop desktop entries. Launching runs the entry's
/// program directly with its arguments, never through a shell. An address opens only when an
/// entry is registered as the default handler of its scheme; otherwise nothing happens.
class XdgWorkspace : public Workspace {
public:
    /// Returns the path of the desktop entry.
    std::optional<QString> applicationForBundleIdentifier(const QString& bundleIdentifier) const override;
    /// Takes a desktop entry path.
    bool openApplication(const QString& application) override;
    void openUrl(const QUrl& url) override;

    /// The entry's program and arguments from its Exec line, quoting undone and field codes
    /// replaced by `url` (file and address codes) or dropped; nothing when the line is malformed.
    static std::optional<QStringList> execArguments(const QString& exec, const QString& url = {});
    /// The desktop entry path of the default application for `mimeType`; empty when none.
    static QString defaultApplication(const QString& mimeType);
    /// The path of an installed, launchable entry with this desktop id; empty when none.
    static QString findDesktopEntry(const QString& desktopId);
    /// The keys of an entry's [Desktop Entry] group, with escapes undone.
    static QHash<QString, QString> readDesktopEntry(const QString& path);

private:
    static bool launch(const QString& entryPath, const QString& url);
};
