#pragma once

#include "platform/LoginItemService.h"

/// The login item as an XDG autostart entry, `<config home>/autostart/quillhaven.desktop`.
/// The entry is enabled when the file exists and neither hides itself (`Hidden=true`) nor is
/// switched off (`X-GNOME-Autostart-enabled=false`).
class XdgAutostartLoginItemService : public LoginItemService {
public:
    /// `configHome` empty means `$XDG_CONFIG_HOME` (or its default).
    explicit XdgAutostartLoginItemService(QString executablePath, QString configHome = {});

    Status status() const override;
    Failure registerItem() override;
    Failure unregisterItem() override;

    QString entryPath() const { return m_entryPath; }

    /// The `Exec=` value that runs exactly `executablePath`, whatever characters it holds.
    static QString execValue(const QString& executablePath);

private:
    QString entryText() const;

    QString m_executablePath;
    QString m_entryPath;
};
