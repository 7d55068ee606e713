/*
 * Mirrors UPower's state over D-Bus without blocking and turns it into at most one
 * internal-battery description. reload sends three calls (the daemon's properties, its display
 * device and its device list) plus one GetAll for each device path these name, all into a shared
 * Load stamped with a generation number. Once every reply of the current generation has arrived,
 * finishLoad swaps the results into the member maps. After that, PropertiesChanged patches the
 * maps in place, while device list changes, invalidated properties and a new bus owner start a
 * fresh reload. sources, batteryPath and externalPower only read the maps.
 */
#include "platform/linux/UPowerPowerSource.h"

#include "platform/linux/DBusAsyncCall.h"
#include "platform/linux/DBusValue.h"

#include <QDBusArgument>
#include <QDBusMetaType>

#include <cmath>

namespace {
const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kInterface = QStringLiteral("org.freedesktop.UPower");
const QString kDevice = QStringLiteral("org.freedesktop.UPower.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// UPower's device types and states.
constexpr uint kLinePower = 1;
constexpr uint kBattery = 2;
constexpr uint kCharging = 1;

QDBusMessage getAll(const QString& path, const QString& interface)
{
    auto call = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("GetAll"));
    call << interface;
    return call;
}

// An error reply or one without arguments reads as no properties. A device whose GetAll fails is
// therefore still listed, just with an empty map.
QVariantMap propertiesOf(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QVariantMap>(reply.arguments().first());
}

// A missing or non-numeric property gives 0, which matches none of the type or state constants
// above.
uint unsignedOf(const QVariantMap& properties, const QString& key)
{
    bool ok = false;
    const uint value = properties.value(key).toUInt(&ok);
    return ok ? value : 0;
}

/// UPower gives seconds, 0 when unknown; the description wants whole minutes, −1 when unknown.
qint64 minutesOf(const QVariantMap& properties, const QString& key)
{
    bool ok = false;
    const qint64 seconds = properties.value(key).toLongLong(&ok);
    // Example: a TimeToEmpty of 5430 seconds gives 90 minutes, and 59 seconds gives 0. A value of
    // 0, a negative value or a missing key gives −1.
    return ok && seconds > 0 ? seconds / 60 : -1;
}
} // namespace

// Holds what one reload gathers. outstanding counts the replies still due, and failed marks that
// the daemon or the device list could not be read. generation ties each reply to the reload that
// asked for it.
struct UPowerPowerSource::Load {
    quint64 generation = 0;
    int outstanding = 0;
    bool failed = false;
    QVariantMap daemon;
    QString displayPath;
    QStringList devicePaths;
    QHash<QString, QVariantMap> devices;
};

UPowerPowerSource::UPowerPowerSource(QDBusConnection systemBus, QObject* parent)
    : PowerSource(parent), m_bus(std::move(systemBus)), m_owner(m_bus, kService)
{
    // An empty owner means UPower left the bus, so the cached state is dropped; any new owner is
    // read afresh.
    connect(&m_owner, &DBusNameOwner::ownerChanged, this, [this](const QString& owner) {
        if (owner.isEmpty())
            forget();
        else
            reload();
    });
}

UPowerPowerSource::~UPowerPowerSource() = default;

std::optional<QList<QVariantMap>> UPowerPowerSource::sources() const
{
    // nullopt means nothing is known yet. This differs from the empty list below, which means
    // UPower answered but has no present battery.
    if (!m_loaded)
        return std::nullopt;
    QList<QVariantMap> descriptions;
    const QString path = batteryPath();
    if (path.isEmpty())
        return descriptions;
    const QVariantMap battery = m_devices.value(path);
    const double percentage = battery.value(QStringLiteral("Percentage")).toDouble();
    // Percentage is rounded to a whole number, with NaN or infinity giving 0; for example, 54.6
    // becomes 55 out of 100.
    descriptions.append({
        {QStringLiteral("Type"), QStringLiteral("InternalBattery")},
        {QStringLiteral("Current Capacity"), static_cast<int>(std::lround(std::isfinite(percentage) ? percentage : 0))},
        {QStringLiteral("Max Capacity"), 100},
        {QStringLiteral("Is Charging"), unsignedOf(battery, QStringLiteral("State")) == kCharging},
        {QStringLiteral("Power Source State"),
         externalPower() ? QStringLiteral("AC Power") : QStringLiteral("Battery Power")},
        {QStringLiteral("Time to Full Charge"), minutesOf(battery, QStringLiteral("TimeToFull"))},
        {QStringLiteral("Time to Empty"), minutesOf(battery, QStringLiteral("TimeToEmpty"))},
    });
    return descriptions;
}

QString UPowerPowerSource::batteryPath() const
{
    auto isPresentBattery = [this](const QString& path) {
        const QVariantMap device = m_devices.value(path);
        return unsignedOf(device, QStringLiteral("Type")) == kBattery
               && device.value(QStringLiteral("IsPresent")).toBool();
    };
    // A display device that was read decides on its own. If it is not a present battery, there is
    // no battery and the device list is not consulted.
    if (!m_displayPath.isEmpty() && m_devices.contains(m_displayPath))
        return isPresentBattery(m_displayPath) ? m_displayPath : QString();
    // Daemons without a display device: the first battery that powers the machine.
    for (const QString& path : m_devicePaths) {
        // PowerSupply excludes batteries that do not feed the machine, and the first match in
        // UPower's order wins.
        if (isPresentBattery(path) && m_devices.value(path).value(QStringLiteral("PowerSupply")).toBool())
            return path;
    }
    return {};
}

bool UPowerPowerSource::externalPower() const
{
    // Any online line-power device means external power. If line-power devices exist but none is
    // online, the answer is false. Only when there is no line-power device at all does the
    // daemon's OnBattery decide, and a false or missing value counts as external power.
    bool sawLinePower = false;
    for (const QString& path : m_devicePaths) {
        const QVariantMap device = m_devices.value(path);
        if (unsignedOf(device, QStringLiteral("Type")) != kLinePower)
            continue;
        sawLinePower = true;
        if (device.value(QStringLiteral("Online")).toBool())
            return true;
    }
    return !sawLinePower && !m_daemon.value(QStringLiteral("OnBattery")).toBool();
}

void UPowerPowerSource::startWatching()
{
    if (m_watching)
        return;
    m_watching = true;
    // Any path: the devices come and go; only the owner's signals are believed.
    const DBusSignalMatch::Signal propertiesChanged{kService, QString(), kProperties,
                                                    QStringLiteral("PropertiesChanged")};
    // An empty path lets one match cover every device, including devices added later;
    // onPropertiesChanged then filters by path.
    m_signals.emplace_back(m_bus, propertiesChanged, this,
                           SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    for (const QString& member : {QStringLiteral("DeviceAdded"), QStringLiteral("DeviceRemoved")})
        m_signals.emplace_back(m_bus, DBusSignalMatch::Signal{kService, kPath, kInterface, member}, this,
                               SLOT(onDeviceListChanged(QDBusObjectPath, QDBusMessage)));
    m_owner.start();
}

void UPowerPowerSource::stopWatching()
{
    if (!m_watching)
        return;
    m_watching = false;
    m_signals.clear();
    m_owner.stop();
    // Bumping the generation makes the replies of any reload still in flight return without
    // effect.
    ++m_generation;
    m_loaded = false;
}

void UPowerPowerSource::forget()
{
    ++m_generation;
    const bool wasLoaded = m_loaded;
    m_loaded = false;
    m_daemon.clear();
    m_displayPath.clear();
    m_devicePaths.clear();
    m_devices.clear();
    // changed is emitted only on the step from loaded to empty, so losing the owner twice notifies
    // only once.
    if (wasLoaded)
        emit changed();
}

void UPowerPowerSource::reload()
{
    auto load = std::make_shared<Load>();
    // This reload becomes the only one whose replies are applied, and earlier ones are dropped
    // when their replies arrive.
    load->generation = ++m_generation;

    auto expect = [this, load](const QDBusMessage& call, std::function<void(const QDBusMessage&)> take) {
        // The count rises before each call is sent. A reply handler that issues device reads
        // raises it before its own reply is counted down, so it cannot reach zero early. Example:
        // three top-level calls plus two devices give 5, and finishLoad runs after the fifth
        // reply.
        ++load->outstanding;
        callDBusAsync(m_bus, call, this, [this, load, take = std::move(take)](const QDBusMessage& reply) {
            if (load->generation != m_generation)
                return;
            take(reply);
            if (--load->outstanding == 0)
                finishLoad(load);
        });
    };
    auto readDevice = [load, expect](const QString& path) {
        // The display device usually also appears in EnumerateDevices. The empty placeholder
        // inserted first turns the second request for it into a no-op.
        if (path.isEmpty() || load->devices.contains(path))
            return;
        load->devices.insert(path, {});
        expect(getAll(path, kDevice), [load, path](const QDBusMessage& reply) {
            load->devices.insert(path, propertiesOf(reply));
        });
    };

    expect(getAll(kPath, kInterface), [load](const QDBusMessage& reply) {
        // A failed daemon read fails the whole load, though the map is still set from the reply,
        // which is empty on error.
        if (reply.type() != QDBusMessage::ReplyMessage)
            load->failed = true;
        load->daemon = propertiesOf(reply);
    });
    expect(QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetDisplayDevice")),
           [load, readDevice](const QDBusMessage& reply) {
               // Having no display device is not a failure; batteryPath then falls back to the
               // device list.
               if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                   return;
               load->displayPath = qdbus_cast<QDBusObjectPath>(reply.arguments().first()).path();
               readDevice(load->displayPath);
           });
    expect(QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("EnumerateDevices")),
           [load, readDevice](const QDBusMessage& reply) {
               // Without the device list, neither the fallback battery nor external power can be
               // judged, so the load fails.
               if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                   load->failed = true;
                   return;
               }
               const auto paths = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().first());
               for (const QDBusObjectPath& path : paths) {
                   load->devicePaths.append(path.path());
                   readDevice(path.path());
               }
           });
}

void UPowerPowerSource::finishLoad(const std::shared_ptr<Load>& load)
{
    // A failed load clears the previous state rather than keeping it.
    if (load->failed) {
        forget();
        return;
    }
    m_daemon = load->daemon;
    m_displayPath = load->displayPath;
    m_devicePaths = load->devicePaths;
    m_devices = load->devices;
    m_loaded = true;
    emit changed();
}

void UPowerPowerSource::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                            const QStringList& invalidated, const QDBusMessage& message)
{
    // Before the first load there is nothing to patch. Messages from anyone other than UPower's
    // current owner are also ignored.
    if (!m_loaded || !m_owner.sentByOwner(message))
        return;
    const QString path = message.path();
    QVariantMap* target = nullptr;
    // Only the daemon object and devices already known are patched; a signal for an unknown path
    // is dropped.
    if (path == kPath && interface == kInterface)
        target = &m_daemon;
    else if (interface == kDevice && m_devices.contains(path))
        target = &m_devices[path];
    if (!target)
        return;
    // Invalidated properties carry no value, so they are re-read through a full reload instead of
    // being patched.
    if (!invalidated.isEmpty()) {
        reload();
        return;
    }
    // Each value is converted by plainDBusValue before insertion, and changed then fires once per
    // signal.
    for (auto it = changed.begin(); it != changed.end(); ++it)
        target->insert(it.key(), plainDBusValue(it.value()));
    emit this->changed();
}

void UPowerPowerSource::onDeviceListChanged(const QDBusObjectPath&, const QDBusMessage& message)
{
    // Whether a device was added or removed, the whole list is re-read, so the path argument is
    // not needed.
    if (m_owner.sentByOwner(message))
        reload();
}
