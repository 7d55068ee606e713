/*
 * Packs four-character key names into 32-bit codes and back, and reads sensor-controller values
 * through `SmcTransport`. Each read is a two-step exchange: a key-info request gives size and
 * type, then a read request asks for that many bytes. `decode` turns three numeric formats into
 * doubles, and the temperature and fan helpers drop implausible readings. `openSMC` has to succeed
 * first, because every read fails while `m_conn` is 0.
 */
#include "controllers/SMC.h"

#include <QtEndian>

#include <cstring>

uint32_t fourCharCode(const QString& text)
{
    // Each byte shifts in below the earlier ones, e.g. "ab" gives 0x6162.
    const QByteArray bytes = text.toUtf8().left(4);
    uint32_t code = 0;
    for (const char byte : bytes)
        code = (code << 8) | uint8_t(byte);
    return code;
}

QString fourCharString(uint32_t code)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // Shifts of 24, 16, 8, then 0 take the bytes from most to least significant.
        const uint8_t byte = uint8_t(code >> (24 - 8 * i));
        if (byte > 0x7F)
            return {};
        bytes[i] = char(byte);
    }
    return QString::fromLatin1(bytes);
}

bool SMC::openSMC()
{
    if (m_conn != 0)
        return true;
    m_conn = m_transport.open();
    return m_conn != 0;
}

bool SMC::exchange(const SMCKeyRecord& request, SMCKeyRecord& answer)
{
    // The exchange succeeds only when the transport call works and the controller's own result
    // field is 0.
    return m_transport.call(m_conn, KERNEL_INDEX_SMC, request, answer) && answer.result == 0;
}

std::optional<std::pair<QByteArray, uint32_t>> SMC::readSMCKey(const QString& key)
{
    if (m_conn == 0)
        return std::nullopt;
    const uint32_t code = fourCharCode(key);

    SMCKeyRecord infoRequest;
    infoRequest.key = code;
    infoRequest.command = kSMCGetKeyInfo;
    SMCKeyRecord info;
    // Only a reported size from 1 to 32 goes on to the read request.
    if (!exchange(infoRequest, info) || info.dataSize < 1 || info.dataSize > 32)
        return std::nullopt;

    SMCKeyRecord readRequest;
    readRequest.key = code;
    readRequest.dataSize = info.dataSize;
    readRequest.command = kSMCReadKey;
    SMCKeyRecord value;
    if (!exchange(readRequest, value))
        return std::nullopt;
    // The value uses the size and type from the key-info answer, not from the read answer.
    return std::pair(QByteArray(reinterpret_cast<const char*>(value.bytes), int(info.dataSize)), info.dataType);
}

std::optional<double> SMC::decode(const QByteArray& bytes, uint32_t type)
{
    // Every known type needs at least two bytes; "flt " needs four.
    if (bytes.size() < 2)
        return std::nullopt;
    const QString name = fourCharString(type);
    if (name == QLatin1String("flt ")) {
        if (bytes.size() < 4)
            return std::nullopt;
        return double(qFromLittleEndian<float>(bytes.constData()));
    }
    if (name == QLatin1String("fpe2"))
        return double(qFromBigEndian<quint16>(bytes.constData()) >> 2);
    if (name == QLatin1String("sp78"))
        return qFromBigEndian<qint16>(bytes.constData()) / 256.0;
    return std::nullopt;
}

std::optional<double> SMC::readSMCValue(const QString& key)
{
    const auto raw = readSMCKey(key);
    return raw ? decode(raw->first, raw->second) : std::nullopt;
}

std::optional<double> SMC::averageTemperature(const QStringList& keys)
{
    double sum = 0;
    int kept = 0;
    for (const QString& key : keys) {
        const auto value = readSMCValue(key);
        // Sensors that aren't fitted read 0 or nonsense; only plausible temperatures count.
        if (value && *value > 10 && *value < 120) {
            sum += *value;
            ++kept;
        }
    }
    // Readings of 40, 50 and 0 keep only the first two, giving 45.
    return kept > 0 ? std::optional(sum / kept) : std::nullopt;
}

std::optional<double> SMC::fanSpeed(int index)
{
    // A key holds four characters, so "F10Ac" would read as the unrelated key "F10A".
    if (index < 0 || index > 9)
        return std::nullopt;
    // Index 2 reads key "F2Ac".
    const auto speed = readSMCValue(QStringLiteral("F%1Ac").arg(index));
    if (speed && *speed >= 0 && *speed < 12000)
        return speed;
    return std::nullopt;
}
