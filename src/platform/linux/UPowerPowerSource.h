#pragma once

#include "platform/PowerSource.h"
#include "platform/linux/DBusNameOwner.h"
#include "platform/linux/DBusSignalMatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QStringList>

#include <vector>

/// Power sources from UPower: the display device (the combined battery the desktop shows) is
/// the internal battery, and the line-power devices say whether external power is connected.
/// Everything is read without blocking; until UPower has answered there is no information.
/// Signals are believed only from the current owner of "org.freedesktop.UPower".
class UPowerPowerSource : public PowerSource {
    Q_OBJECT
public:
    /// `systemBus` may be a private bus (tests pass one standing in for the system bus).
    explicit UPowerPowerSource(QDBusConnection systemBus, QObject* parent = nullptr);
    ~UPowerPowerSource() override;

    std::optional<QList<QVariantMap>> sources() const override;
    void startWatching() override;
    void stopWatching() override;

    /// True once UPower's state has been read since watching started.
    bool isLoaded() const { return m_loaded; }

private slots:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
                             const QDBusMessage& message);
    void onDeviceListChanged(const QDBusObjectPath& path, const QDBusMessage& message);

private:
    struct Load;
    void reload();
    void finishLoad(const std::shared_ptr<Load>& load);
    void forget();
    QString batteryPath() const;
    bool externalPower() const;

    QDBusConnection m_bus;
    DBusNameOwner m_owner;
    std::vector<DBusSignalMatch> m_signals; // held while watching
    bool m_watching = false;
    bool m_loaded = false;
    quint64 m_generation = 0;
    QVariantMap m_daemon;                    // org.freedesktop.UPower properties
    QString m_displayPath;                   // may be empty on old daemons
    QStringList m_devicePaths;               // in UPower's order
    QHash<QString, QVariantMap> m_devices;   // path -> org.freedesktop.UPower.Device properties
};
