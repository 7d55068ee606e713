/*
 * Reveals a file by calling ShowItems on the session bus's FileManager1 service without waiting
 * for the reply, and opens the folder that holds the file instead when the bus is not connected or
 * the call returns an error.
 */
#include "platform/linux/FileManagerRevealer.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

FileManagerRevealer::FileManagerRevealer(QDBusConnection bus) : m_bus(std::move(bus)) {}

void FileManagerRevealer::reveal(const QString& path)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    auto openFolder = [folder] { QDesktopServices::openUrl(folder); };
    if (!m_bus.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    // The arguments are a list holding the file's fully encoded URI, and an empty startup id.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // The watcher is parented to the application so it outlives this call; the slot below deletes
    // it.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, openFolder] {
        if (watcher->isError())
            openFolder();
        watcher->deleteLater();
    });
}
