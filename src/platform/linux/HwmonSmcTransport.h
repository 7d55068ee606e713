#pragma once

#include "platform/SmcTransport.h"
#include "platform/linux/SysRoot.h"

#include <QString>

/// Answers sensor-controller key records from the kernel's hardware monitors under
/// /sys/class/hwmon: "TC0P" is the processor package (or die) temperature, "F0Ac" the first
/// fan's speed. Sensors are found once when the connection opens; afterwards each read touches
/// exactly one file, so no other device (a sleeping graphics card, say) is ever woken.
class HwmonSmcTransport : public SmcTransport {
public:
    explicit HwmonSmcTransport(SysRoot root = SysRoot());

    uint32_t open() override;
    bool call(uint32_t connection, uint32_t selector, const SMCKeyRecord& input, SMCKeyRecord& output) override;

    /// The answer code for a key that has no sensor behind it.
    static constexpr uint8_t kKeyNotFound = 0x84;
    /// The answer code for a sensor that exists but could not be read this time.
    static constexpr uint8_t kSensorError = 0x85;

private:
    struct Sensor {
        QString path;      // absolute path of the sensor file, under the root
        uint32_t type = 0; // the type the value is encoded in
    };
    const Sensor* sensorFor(uint32_t key) const;
    void discover();
    QString findProcessorTemperature() const;
    QString findFan() const;
    bool readValue(const Sensor& sensor, SMCKeyRecord& output) const;

    SysRoot m_root;
    bool m_discovered = false;
    Sensor m_temperature;
    Sensor m_fan;
};
