#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

/// Follows which connection currently owns a well-known bus name, so that signals carrying
/// that name's interfaces are believed only when the owner sent them: any local program can
/// emit a signal with a system daemon's path and interface.
class DBusNameOwner : public QObject {
    Q_OBJECT
public:
    DBusNameOwner(QDBusConnection connection, QString name, QObject* parent = nullptr);

    /// Starts following the name: asks the bus for its owner now and listens for changes.
    void start();
    void stop();

    /// The unique name of the current owner; empty while nobody owns it or it is not yet known.
    const QString& owner() const { return m_owner; }
    /// True when `message` was sent by the current owner of the name.
    bool sentByOwner(const QDBusMessage& message) const;

signals:
    /// The owner is known for the first time, changed, or went away (empty).
    void ownerChanged(const QString& owner);

private:
    void setOwner(const QString& owner);

    QDBusConnection m_connection;
    QString m_name;
    QDBusServiceWatcher* m_watcher = nullptr;
    QString m_owner;
    quint64 m_generation = 0;
};
