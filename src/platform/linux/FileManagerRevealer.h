#pragma once

#include "platform/FileRevealer.h"

#include <QDBusConnection>

/// Asks the desktop's file manager (org.freedesktop.FileManager1 on the session bus) to show the
/// entry selected; without one, opens the folder that holds it.
class FileManagerRevealer : public FileRevealer {
public:
    explicit FileManagerRevealer(QDBusConnection bus = QDBusConnection::sessionBus());
    void reveal(const QString& path) override;

private:
    QDBusConnection m_bus;
};
