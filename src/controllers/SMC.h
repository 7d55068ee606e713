#pragma once

#include "platform/SmcTransport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

/// The key code of a four-character key: its first four UTF-8 bytes, the first in the most
/// significant position. Shorter texts give smaller numbers, without padding.
uint32_t fourCharCode(const QString& text);
/// The four characters of a packed code, most significant first; empty when they aren't ASCII.
QString fourCharString(uint32_t code);

/// A client of the sensor controller: reads a key's raw value and type, decodes the numeric
/// types the system monitor needs, and derives the processor temperature and a fan's speed.
/// Every failure is an absent value; nothing is cached.
class SMC {
public:
    static constexpr uint32_t KERNEL_INDEX_SMC = 2;
    static constexpr uint8_t kSMCReadKey = 5;
    static constexpr uint8_t kSMCGetKeyInfo = 9;

    explicit SMC(SmcTransport& transport) : m_transport(transport) {}

    /// Opens the connection unless one is open; true when one is open afterwards.
    bool openSMC();
    /// The value bytes of a key with its type code; two calls, a key-info and a read.
    std::optional<std::pair<QByteArray, uint32_t>> readSMCKey(const QString& key);
    /// The key's value decoded by its type.
    std::optional<double> readSMCValue(const QString& key);
    /// The mean of the plausible temperatures (strictly between 10 and 120 °C) among `keys`.
    std::optional<double> averageTemperature(const QStringList& keys);
    /// Fan `index` (0 to 9) in revolutions per minute, when in [0, 12000).
    std::optional<double> fanSpeed(int index);

    /// Decodes a value of type "flt ", "fpe2" or "sp78"; anything else, or too few bytes, is none.
    static std::optional<double> decode(const QByteArray& bytes, uint32_t type);

private:
    bool exchange(const SMCKeyRecord& request, SMCKeyRecord& answer);

    SmcTransport& m_transport;
    uint32_t m_conn = 0;
};
