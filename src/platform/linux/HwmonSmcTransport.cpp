/*
 * Emulates a sensor-controller transport on top of sysfs files under a root. open() runs discovery
 * once, looking for one processor temperature file and one fan file, and returns a connection
 * handle only if at least one was found. call() checks the handle and selector, maps the requested
 * key to its sensor, and answers either with key info or with a read that turns the file's integer
 * into a two-byte big-endian fixed-point value. call() refuses everything until open() has run
 * discovery.
 */
#include "platform/linux/HwmonSmcTransport.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The only handle open() gives out; open() returns 0 when no sensor was found.
constexpr uint32_t kConnection = 1;
constexpr uint32_t kSelector = 2;
constexpr uint8_t kReadKey = 5;
constexpr uint8_t kGetKeyInfo = 9;

// Packs four characters into a key with the first in the top byte, so "ABCD" gives 0x41424344; the
// casts through uint8_t keep a character above 127 from sign-extending into the higher bytes.
constexpr uint32_t code(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8)
        | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t kProcessorKey = code("TC0P");
constexpr uint32_t kFanKey = code("F0Ac");
constexpr uint32_t kTypeSp78 = code("sp78");
constexpr uint32_t kTypeFpe2 = code("fpe2");

// Hardware monitors of graphics cards: reading them can wake a card that sleeps.
const std::array<QByteArray, 4> kGraphicsMonitors = {"amdgpu", "radeon", "nouveau", "i915"};

/// The monitor directories in kernel order (hwmon2 before hwmon10).
QStringList monitorDirectories(const SysRoot& root, const QString& base, const QString& prefix)
{
    QDir dir(root.path(base));
    QStringList names = dir.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    // Sorted by the number after the prefix rather than as text, which would put hwmon10 before
    // hwmon2; a name without a number parses as 0 and sorts first.
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return a.mid(prefix.size()).toInt() < b.mid(prefix.size()).toInt();
    });
    // The results stay relative to the root, like base, so they can be passed back through m_root.
    for (QString& name : names)
        name = base + QLatin1Char('/') + name;
    return names;
}

bool exists(const SysRoot& root, const QString& path) { return QFileInfo::exists(root.path(path)); }

std::optional<long long> readInteger(const SysRoot& root, const QString& path)
{
    const auto line = root.readLine(path);
    // An unreadable, empty or non-numeric line yields nullopt, which readValue reports as a failed
    // read.
    if (!line || line->isEmpty())
        return std::nullopt;
    bool ok = false;
    const long long value = line->toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

void putBigEndian16(SMCKeyRecord& record, uint16_t value)
{
    // Most significant byte first: 0x2D00 becomes the bytes 0x2D, 0x00.
    record.bytes[0] = uint8_t(value >> 8);
    record.bytes[1] = uint8_t(value & 0xFF);
}

} // namespace

HwmonSmcTransport::HwmonSmcTransport(SysRoot root) : m_root(std::move(root)) {}

uint32_t HwmonSmcTransport::open()
{
    discover();
    return m_temperature.path.isEmpty() && m_fan.path.isEmpty() ? 0 : kConnection;
}

void HwmonSmcTransport::discover()
{
    // Discovery runs once per object even when it found nothing, so later opens do not search
    // again.
    if (m_discovered)
        return;
    m_discovered = true;
    m_temperature = {findProcessorTemperature(), kTypeSp78};
    m_fan = {findFan(), kTypeFpe2};
}

QString HwmonSmcTransport::findProcessorTemperature() const
{
    const QStringList monitors = monitorDirectories(m_root, QStringLiteral("/sys/class/hwmon"), QStringLiteral("hwmon"));
    // Compares each monitor's name file with the driver name; the first match in kernel order
    // wins.
    auto monitorNamed = [&](const QByteArray& driver) -> QString {
        for (const QString& dir : monitors)
            if (m_root.readLine(dir + QStringLiteral("/name")) == driver)
                return dir;
        return {};
    };
    // Finds a temp*_label file holding the given text and returns its matching input path, e.g.
    // temp2_label gives temp2_input, but only if that input exists.
    auto inputLabelled = [&](const QString& dir, const QByteArray& label) -> QString {
        const QStringList labels = QDir(m_root.path(dir)).entryList({QStringLiteral("temp*_label")}, QDir::Files);
        for (const QString& file : labels) {
            if (m_root.readLine(dir + QLatin1Char('/') + file) != label)
                continue;
            const QString input = dir + QLatin1Char('/') + QString(file).replace(QStringLiteral("_label"), QStringLiteral("_input"));
            if (exists(m_root, input))
                return input;
        }
        return {};
    };
    auto firstTemperature = [&](const QString& dir) -> QString {
        const QString input = dir + QStringLiteral("/temp1_input");
        return exists(m_root, input) ? input : QString();
    };

    // Drivers are tried in this order. Within each driver, the preferred labels are tried first
    // and temp1_input after them, and the first usable file ends the search.
    struct Driver {
        QByteArray name;
        std::vector<QByteArray> labels; // preferred sensors, in order; then temp1
    };
    const std::array<Driver, 5> drivers = {{
        {"coretemp", {"Package id 0"}},
        {"k10temp", {"Tdie", "Tctl"}},
        {"zenpower", {"Tdie", "Tctl"}},
        {"cpu_thermal", {}},
        {"soc_thermal", {}},
    }};
    for (const Driver& driver : drivers) {
        const QString dir = monitorNamed(driver.name);
        if (dir.isEmpty())
            continue;
        for (const QByteArray& label : driver.labels)
            if (QString input = inputLabelled(dir, label); !input.isEmpty())
                return input;
        if (QString input = firstTemperature(dir); !input.isEmpty())
            return input;
    }

    // When none of the listed drivers is present, a thermal zone of type x86_pkg_temp is the last
    // resort; readValue treats its temp file as millidegrees, like the others.
    const QStringList zones = monitorDirectories(m_root, QStringLiteral("/sys/class/thermal"), QStringLiteral("thermal_zone"));
    for (const QString& zone : zones) {
        if (m_root.readLine(zone + QStringLiteral("/type")) == "x86_pkg_temp" && exists(m_root, zone + QStringLiteral("/temp")))
            return zone + QStringLiteral("/temp");
    }
    return {};
}

QString HwmonSmcTransport::findFan() const
{
    for (const QString& dir : monitorDirectories(m_root, QStringLiteral("/sys/class/hwmon"), QStringLiteral("hwmon"))) {
        const auto name = m_root.readLine(dir + QStringLiteral("/name"));
        // Graphics-card monitors are skipped; a monitor whose name cannot be read is not skipped.
        // The first remaining monitor with a fan1_input wins.
        if (name && std::find(kGraphicsMonitors.begin(), kGraphicsMonitors.end(), *name) != kGraphicsMonitors.end())
            continue;
        const QString input = dir + QStringLiteral("/fan1_input");
        if (exists(m_root, input))
            return input;
    }
    return {};
}

const HwmonSmcTransport::Sensor* HwmonSmcTransport::sensorFor(uint32_t key) const
{
    if (key == kProcessorKey && !m_temperature.path.isEmpty())
        return &m_temperature;
    if (key == kFanKey && !m_fan.path.isEmpty())
        return &m_fan;
    return nullptr;
}

bool HwmonSmcTransport::call(uint32_t connection, uint32_t selector, const SMCKeyRecord& input, SMCKeyRecord& output)
{
    // Calls made before open(), or with another handle or selector, fail outright, unlike an
    // unknown key, which still gets an answer record.
    if (connection != kConnection || !m_discovered || selector != kSelector)
        return false;
    // The reply starts zeroed and echoes the key and command, so its result stays zero unless an
    // error code is set below.
    output = SMCKeyRecord{};
    output.key = input.key;
    output.command = input.command;
    const Sensor* sensor = sensorFor(input.key);
    if (!sensor) {
        output.result = kKeyNotFound;
        return true;
    }
    switch (input.command) {
    case kGetKeyInfo:
        output.dataSize = 2;
        output.dataType = sensor->type;
        return true;
    case kReadKey:
        // The caller must offer room for at least two bytes. A failed file read also sets
        // kSensorError, while call() itself still returns true.
        if (input.dataSize < 2 || !readValue(*sensor, output))
            output.result = kSensorError;
        else
            output.dataSize = 2;
        return true;
    default:
        output.result = kSensorError;
        return true;
    }
}

bool HwmonSmcTransport::readValue(const Sensor& sensor, SMCKeyRecord& output) const
{
    const auto raw = readInteger(m_root, sensor.path);
    if (!raw)
        return false;
    if (sensor.type == kTypeSp78) {
        // Millidegrees Celsius into a signed fixed-point number with eight fraction bits.
        const double scaled = std::round(double(*raw) * 256.0 / 1000.0);
        // For example, 45000 millidegrees gives 45000 × 256 / 1000 = 11520, sent as the bytes 0x2D
        // 0x00; the clamp keeps extreme readings within int16 before the cast.
        putBigEndian16(output, uint16_t(int16_t(std::clamp(scaled, -32768.0, 32767.0))));
        return true;
    }
    // Revolutions per minute into an unsigned fixed-point number with two fraction bits.
    if (*raw < 0)
        return false;
    // The cap at 16383 keeps the shifted value within 16 bits (16383 << 2 = 65532); 2000 rpm gives
    // 8000, sent as the bytes 0x1F 0x40.
    putBigEndian16(output, uint16_t(std::min<long long>(*raw, 16383) << 2));
    return true;
}
