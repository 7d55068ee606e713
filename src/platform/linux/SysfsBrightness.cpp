/*
 * Reads and sets the backlight level through the device folders under `m_root`. `device` chooses a
 * device again on each call, by type and name. `get` and `stepCount` read its numbers from the
 * files. `set` leaves the file untouched and instead asks logind over the system bus to set the
 * raw value. Levels are fractions of `max_brightness`, passed through `clampLevel`.
 */
#include "platform/linux/SysfsBrightness.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr qint64 largestFileRead = 64;

// Firmware ranks before platform, which ranks before raw. Any other type, including an unreadable
// one (empty), ranks 3.
int typeRank(const QByteArray& type)
{
    if (type == "firmware")
        return 0;
    if (type == "platform")
        return 1;
    if (type == "raw")
        return 2;
    return 3;
}

// Reads at most 64 bytes. An unreadable file gives empty bytes, which the number parsing rejects.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(largestFileRead).trimmed();
}

} // namespace

SysfsBrightness::SysfsBrightness(QString root, QDBusConnection systemBus)
    : m_root(std::move(root)), m_systemBus(std::move(systemBus))
{
}

QString SysfsBrightness::device() const
{
    // Names come sorted, and only a strictly better rank replaces the current choice, so ties go
    // to the first name. For example, acpi_video0 (firmware) wins over intel_backlight (raw).
    const QStringList names = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QString best;
    // Starting at 4 lets even a device of unknown type, rank 3, be chosen.
    int bestRank = 4;
    for (const QString& name : names) {
        if (!QFile::exists(m_root + '/' + name + "/max_brightness"))
            continue;
        const int rank = typeRank(readSmallFile(m_root + '/' + name + "/type"));
        if (rank < bestRank) {
            best = name;
            bestRank = rank;
        }
    }
    return best;
}

std::optional<qint64> SysfsBrightness::readNumber(const QString& device, const QString& file) const
{
    bool ok = false;
    const qint64 value = readSmallFile(m_root + '/' + device + '/' + file).toLongLong(&ok);
    // Text that is not a number, and negative values, give nothing.
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

std::optional<float> SysfsBrightness::get()
{
    const QString name = device();
    if (name.isEmpty())
        return std::nullopt;
    const auto maximum = readNumber(name, "max_brightness");
    const auto current = readNumber(name, "brightness");
    if (!maximum || !current || *maximum <= 0)
        return std::nullopt;
    // For example, brightness 120 with a maximum of 480 gives 0.25. A current value above the
    // maximum is clamped.
    return clampLevel(float(double(*current) / double(*maximum)));
}

std::optional<qint64> SysfsBrightness::stepCount() const
{
    const QString name = device();
    if (name.isEmpty())
        return std::nullopt;
    const auto maximum = readNumber(name, "max_brightness");
    if (!maximum || *maximum <= 0)
        return std::nullopt;
    return maximum;
}

// This does not check that `max_brightness` is readable, so `set` may still do nothing.
bool SysfsBrightness::canSet() const { return m_systemBus.isConnected() && !device().isEmpty(); }

void SysfsBrightness::set(float level)
{
    const QString name = device();
    if (name.isEmpty() || !m_systemBus.isConnected())
        return;
    const auto maximum = readNumber(name, "max_brightness");
    // The raw value travels as a 32-bit unsigned number, so larger maxima are refused.
    if (!maximum || *maximum <= 0 || *maximum > std::numeric_limits<uint32_t>::max())
        return;
    // For example, level 0.5 with a maximum of 937 gives 468.5, which rounds to 469.
    const auto raw = uint32_t(std::lround(double(clampLevel(level)) * double(*maximum)));
    // logind resolves the "auto" session path to the caller's own session.
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                                                       "org.freedesktop.login1.Session", "SetBrightness");
    call << QStringLiteral("backlight") << name << raw;
    // Runs inside a key press: the answer is not waited for.
    call.setAutoStartService(false);
    m_systemBus.send(call);
}
