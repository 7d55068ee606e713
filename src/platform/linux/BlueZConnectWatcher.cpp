/*
 * Turns BlueZ's D-Bus traffic into `reportConnected` calls for devices that become connected.
 * `startWatching` subscribes to `InterfacesAdded` and `PropertiesChanged`, then follows the owner
 * of "org.bluez". Each time an owner becomes known, the cache is cleared and refilled with
 * `GetManagedObjects`. `m_devices` keeps the last seen `Device1` properties per object path,
 * merged from that read, from added interfaces and from property changes, so a change can be
 * compared with the stored `Connected` value. `m_generation` is raised on start, stop and each
 * load, so that replies belonging to an earlier round are ignored.
 */
#include "platform/linux/BlueZConnectWatcher.h"

#include "platform/linux/DBusAsyncCall.h"
#include "platform/linux/DBusValue.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

namespace {
const QString kService = QStringLiteral("org.bluez");
const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kConnected = QStringLiteral("Connected");

/// `a{sa{sv}}`: interface name -> properties.
QHash<QString, QVariantMap> interfacesFrom(const QDBusArgument& argument)
{
    // Anything but a map yields an empty hash, which callers treat as "no Device1". A later entry
    // with the same interface name replaces an earlier one.
    QHash<QString, QVariantMap> interfaces;
    if (argument.currentType() != QDBusArgument::MapType)
        return interfaces;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString name;
        QVariantMap properties;
        argument.beginMapEntry();
        argument >> name >> properties;
        argument.endMapEntry();
        interfaces.insert(name, properties);
    }
    argument.endMap();
    return interfaces;
}

QVariantMap plainMap(const QVariantMap& map)
{
    // Each value is unwrapped one variant level, so the later type checks (`QMetaType::Bool`,
    // `QString`, `UInt`) see the carried value instead of a `QDBusVariant`.
    QVariantMap result;
    for (auto it = map.begin(); it != map.end(); ++it)
        result.insert(it.key(), plainDBusValue(it.value()));
    return result;
}

bool isConnected(const QVariantMap& properties)
{
    const QVariant value = properties.value(kConnected);
    // A missing property or one of any other type counts as not connected.
    return value.typeId() == QMetaType::Bool && value.toBool();
}
} // namespace

BlueZConnectWatcher::BlueZConnectWatcher(QDBusConnection systemBus, QObject* parent)
    : BluetoothConnectWatcher(parent), m_bus(std::move(systemBus)), m_owner(m_bus, kService)
{
    // A new owner or a vanished one makes the cached devices worthless. With an empty owner (BlueZ
    // gone), the cache stays empty and not loaded until a new owner appears.
    connect(&m_owner, &DBusNameOwner::ownerChanged, this, [this](const QString& owner) {
        m_devices.clear();
        m_loaded = false;
        if (!owner.isEmpty())
            loadDevices();
    });
}

BlueZConnectWatcher::~BlueZConnectWatcher() = default;

BluetoothDevice BlueZConnectWatcher::deviceFrom(const QVariantMap& properties)
{
    // Each field is set only when its property has the expected type and, for strings, is not
    // empty; otherwise it keeps the default of `BluetoothDevice`.
    BluetoothDevice device;
    // Not "Alias": it falls back to the address, which is no name to show.
    const QVariant name = properties.value(QStringLiteral("Name"));
    if (name.typeId() == QMetaType::QString && !name.toString().isEmpty())
        device.name = name.toString();
    const QVariant address = properties.value(QStringLiteral("Address"));
    if (address.typeId() == QMetaType::QString && !address.toString().isEmpty())
        device.address = address.toString();
    const QVariant deviceClass = properties.value(QStringLiteral("Class"));
    // The major class sits in bits 8 to 12 of the class-of-device value. For example, 0x240404 >>
    // 8 gives 0x2404, and & 0x1F gives 4.
    if (deviceClass.typeId() == QMetaType::UInt)
        device.majorClass = static_cast<int>((deviceClass.toUInt() >> 8) & 0x1F);
    return device;
}

void BlueZConnectWatcher::startWatching()
{
    m_watching = true;
    // Raising the generation here drops replies still pending from before an earlier stop.
    ++m_generation;
    // `InterfacesAdded` comes from the root object. The `PropertiesChanged` match has an empty
    // path, so it matches every object, and the slot filters by interface.
    m_interfacesAdded.connect(m_bus, {kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded")},
                              this, SLOT(onInterfacesAdded(QDBusMessage)));
    m_propertiesChanged.connect(m_bus, {kService, QString(), kProperties, QStringLiteral("PropertiesChanged")}, this,
                                SLOT(onPropertiesChanged(QDBusMessage)));
    // Started last: the first device load is triggered by `ownerChanged`. Until the owner is
    // known, `sentByOwner` rejects every signal.
    m_owner.start();
}

void BlueZConnectWatcher::stopWatching()
{
    m_watching = false;
    // Pending `GetManagedObjects` and `GetAll` replies check this generation, so after a stop they
    // change nothing and report nothing.
    ++m_generation;
    m_interfacesAdded.reset();
    m_propertiesChanged.reset();
    m_owner.stop();
    m_devices.clear();
    m_loaded = false;
}

void BlueZConnectWatcher::loadDevices()
{
    // Each load takes a fresh generation, so when the owner changes twice in quick succession,
    // only the last load's answer is used.
    const quint64 generation = ++m_generation;
    const auto call = QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kObjectManager,
                                                     QStringLiteral("GetManagedObjects"));
    callDBusAsync(m_bus, call, this, [this, generation](const QDBusMessage& reply) {
        // Error replies and empty replies leave the cache as it is, and `m_loaded` stays false.
        if (generation != m_generation || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const auto argument = reply.arguments().first().value<QDBusArgument>();
        if (argument.currentType() != QDBusArgument::MapType)
            return;
        argument.beginMap();
        // Each entry is an object path followed by its interface map. Objects without `Device1`
        // are skipped.
        while (!argument.atEnd()) {
            QDBusObjectPath path;
            argument.beginMapEntry();
            argument >> path;
            const auto interfaces = interfacesFrom(argument);
            argument.endMapEntry();
            // Signals seen while the answer travelled are newer than it.
            if (interfaces.contains(kDevice) && !m_devices.contains(path.path()))
                m_devices.insert(path.path(), plainMap(interfaces.value(kDevice)));
        }
        argument.endMap();
        // Set after any well-formed answer, also one that lists no devices.
        m_loaded = true;
    });
}

void BlueZConnectWatcher::onInterfacesAdded(const QDBusMessage& message)
{
    const auto args = message.arguments();
    // The signal must come from BlueZ's current owner and carry both the object path and the
    // interface map.
    if (!m_watching || !m_owner.sentByOwner(message) || args.size() < 2)
        return;
    const QString path = args[0].value<QDBusObjectPath>().path();
    const auto interfaces = interfacesFrom(args[1].value<QDBusArgument>());
    if (path.isEmpty() || !interfaces.contains(kDevice))
        return;
    const QVariantMap properties = plainMap(interfaces.value(kDevice));
    // This replaces any properties cached for the path, since the added interface brings its full
    // property set.
    m_devices.insert(path, properties);
    // A device that appears connected (a first pairing) has connected just now.
    if (isConnected(properties))
        reportConnected(deviceFrom(properties));
}

void BlueZConnectWatcher::onPropertiesChanged(const QDBusMessage& message)
{
    const auto args = message.arguments();
    // The first argument names the interface whose properties changed; only `Device1` changes
    // matter. The object path comes from the message itself.
    if (!m_watching || !m_owner.sentByOwner(message) || args.size() < 2 || args[0].toString() != kDevice)
        return;
    const QString path = message.path();
    const QVariantMap changed = plainMap(qdbus_cast<QVariantMap>(args[1]));
    const bool known = m_devices.contains(path);
    // Read before merging, so the stored value is the state before this change.
    const bool wasConnected = known && isConnected(m_devices.value(path));
    // `operator[]` creates an entry for an unknown path, so that later changes merge into it.
    QVariantMap& properties = m_devices[path];
    for (auto it = changed.begin(); it != changed.end(); ++it)
        properties.insert(it.key(), it.value());
    // Reports only a change that itself sets `Connected` to true from a state that was not true.
    // Stored true with a change of true reports nothing; stored false or unknown with a change of
    // true goes on.
    if (!changed.contains(kConnected) || !isConnected(changed) || wasConnected)
        return;
    // For an unknown path, the cache holds only the properties just changed (often `Connected`
    // alone), so name, address and class are read first.
    if (known)
        reportConnected(deviceFrom(properties));
    else
        reportWhenRead(path);
}

void BlueZConnectWatcher::reportWhenRead(const QString& path)
{
    // The current generation is captured without raising it, so several reads for different paths
    // stay valid together; a stop or a new load voids them.
    const quint64 generation = m_generation;
    auto call = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("GetAll"));
    call << kDevice;
    callDBusAsync(m_bus, call, this, [this, generation, path](const QDBusMessage& reply) {
        // On an error reply, this connect is never reported.
        if (generation != m_generation || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        // The read is merged over what the cache holds for the path. The device is reported even
        // when the read lacks a name or address; those fields are then left at their defaults.
        QVariantMap& properties = m_devices[path];
        const QVariantMap read = plainMap(qdbus_cast<QVariantMap>(reply.arguments().first()));
        for (auto it = read.begin(); it != read.end(); ++it)
            properties.insert(it.key(), it.value());
        reportConnected(deviceFrom(properties));
    });
}
