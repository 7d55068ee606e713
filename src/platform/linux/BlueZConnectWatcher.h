#pragma once

#include "platform/BluetoothConnectWatcher.h"
#include "platform/linux/DBusNameOwner.h"
#include "platform/linux/DBusSignalMatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QVariantMap>

/// Bluetooth connects from BlueZ: a device's `Connected` property turning true, or a device
/// that appears already connected. Name, address and class come from the device's properties.
/// Signals are believed only from the current owner of "org.bluez".
class BlueZConnectWatcher : public BluetoothConnectWatcher {
    Q_OBJECT
public:
    /// `systemBus` may be a private bus (tests pass one standing in for the system bus).
    explicit BlueZConnectWatcher(QDBusConnection systemBus, QObject* parent = nullptr);
    ~BlueZConnectWatcher() override;

    /// True once the devices known to BlueZ have been read since watching started.
    bool isLoaded() const { return m_loaded; }

    /// The device record of a `org.bluez.Device1` property set.
    static BluetoothDevice deviceFrom(const QVariantMap& properties);

protected:
    void startWatching() override;
    void stopWatching() override;

private slots:
    void onInterfacesAdded(const QDBusMessage& message);
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void loadDevices();
    void reportWhenRead(const QString& path);

    QDBusConnection m_bus;
    DBusNameOwner m_owner;
    DBusSignalMatch m_interfacesAdded;
    DBusSignalMatch m_propertiesChanged;
    bool m_watching = false;
    bool m_loaded = false;
    quint64 m_generation = 0;
    QHash<QString, QVariantMap> m_devices; // path -> org.bluez.Device1 properties
};
