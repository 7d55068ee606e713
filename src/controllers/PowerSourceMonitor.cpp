/*
 * Turns the platform's power-source descriptions into a BatterySnapshot, reading the first one
 * whose "Type" is "InternalBattery" or reporting no battery. start() reports the current state,
 * then connects PowerSource::changed to refresh() once and starts watching. Each read that
 * succeeds is passed to onChange; a failed read passes nothing. stop(), also run by the
 * destructor, disconnects and stops watching.
 */
#include "controllers/PowerSourceMonitor.h"

#include "platform/PowerSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Only integer types count: a double or text value such as 85.0 or "85" gives nothing rather than
// a conversion.
std::optional<qint64> integerValue(const QVariantMap& description, const QString& key)
{
    const QVariant value = description.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<QString> textValue(const QVariantMap& description, const QString& key)
{
    const QVariant value = description.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool truthValue(const QVariantMap& description, const QString& key)
{
    const QVariant value = description.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Missing, zero and negative values give nothing; values above the int range are clamped to its
// maximum.
std::optional<int> minutes(const QVariantMap& description, const QString& key)
{
    const qint64 value = integerValue(description, key).value_or(-1);
    if (value < 1)
        return std::nullopt;
    return static_cast<int>(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

// With both capacities, current 4500 and max 5000 give 90. With no max, current is divided by 100
// and times 100, so 87 stays 87. With a max below 1, current is used as the percent as it stands.
int percentOf(const QVariantMap& description)
{
    const qint64 current = integerValue(description, QStringLiteral("Current Capacity")).value_or(0);
    const auto maximum = integerValue(description, QStringLiteral("Max Capacity"));
    double percent = static_cast<double>(current);
    if (!maximum || *maximum >= 1)
        percent = static_cast<double>(current) / static_cast<double>(maximum.value_or(100)) * 100.0;
    // Halves away from zero.
    const double rounded = std::round(percent);
    // Clamped to the int range before the cast, so the conversion is always defined.
    return static_cast<int>(std::clamp(rounded, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}
} // namespace

PowerSourceMonitor::PowerSourceMonitor(PowerSource& source) : m_source(source) {}

PowerSourceMonitor::~PowerSourceMonitor() { stop(); }

BatterySnapshot PowerSourceMonitor::snapshotFrom(const QList<QVariantMap>& descriptions)
{
    for (const QVariantMap& description : descriptions) {
        // Only the first internal battery is read; later descriptions are ignored.
        if (textValue(description, QStringLiteral("Type")) != QLatin1String("InternalBattery"))
            continue;
        BatterySnapshot snapshot;
        snapshot.percent = percentOf(description);
        snapshot.isCharging = truthValue(description, QStringLiteral("Is Charging"));
        snapshot.isPluggedIn = textValue(description, QStringLiteral("Power Source State")) == QLatin1String("AC Power");
        snapshot.minutesToFull = minutes(description, QStringLiteral("Time to Full Charge"));
        snapshot.minutesToEmpty = minutes(description, QStringLiteral("Time to Empty"));
        snapshot.hasBattery = true;
        return snapshot;
    }
    return BatterySnapshot::noBattery();
}

std::optional<BatterySnapshot> PowerSourceMonitor::read() const
{
    const auto descriptions = m_source.sources();
    if (!descriptions)
        return std::nullopt;
    return snapshotFrom(*descriptions);
}

void PowerSourceMonitor::start()
{
    // Reports even when already started, then returns before connecting a second time.
    if (const auto snapshot = read(); snapshot && onChange)
        onChange(*snapshot);
    if (m_registration)
        return;
    // &m_source is the context object, so the connection also ends when the source is destroyed.
    m_registration = QObject::connect(&m_source, &PowerSource::changed, &m_source, [this] { refresh(); });
    m_source.startWatching();
}

void PowerSourceMonitor::refresh()
{
    if (const auto snapshot = read(); snapshot && onChange)
        onChange(*snapshot);
}

void PowerSourceMonitor::stop()
{
    if (!m_registration)
        return;
    QObject::disconnect(m_registration);
    m_registration = {};
    // Reached only after a start that connected, so watching is stopped only once per start.
    m_source.stopWatching();
}
