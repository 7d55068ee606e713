#pragma once

#include "controllers/SMC.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <cstdint>

/// Sensor values as the sensor service encodes them, for fake sensors.
inline const uint32_t kSp78 = fourCharCode(QStringLiteral("sp78"));
inline const uint32_t kFpe2 = fourCharCode(QStringLiteral("fpe2"));

/// A temperature in °C as signed 7.8 fixed point, big-endian.
inline QByteArray sp78(double celsius)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(int16_t(std::lround(celsius * 256)), bytes.data());
    return bytes;
}

/// A fan speed in revolutions per minute as unsigned 14.2 fixed point, big-endian.
inline QByteArray fpe2(int rpm)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(uint16_t(rpm << 2), bytes.data());
    return bytes;
}
