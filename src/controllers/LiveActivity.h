#pragma once

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <variant>

/// The kind of a connected Bluetooth device, chosen from its name.
enum class DeviceKind { airpods, keyboard, mouse, generic };

inline size_t qHash(DeviceKind kind, size_t seed = 0) noexcept { return qHash(static_cast<int>(kind), seed); }

/// A short banner event. Two activities are equal when they are the same case with equal
/// payloads; the hash combines the case's position with the payload, so the banner can treat
/// each distinct activity as its own identity.
class LiveActivity {
public:
    struct Lock {
        bool operator==(const Lock&) const = default;
    };
    struct Unlock {
        bool operator==(const Unlock&) const = default;
    };
    struct Device {
        QString name;
        DeviceKind kind = DeviceKind::generic;
        bool operator==(const Device&) const = default;
    };
    struct Charging {
        int percent = 0; // 0 to 100
        bool operator==(const Charging&) const = default;
    };
    struct Launch {
        bool operator==(const Launch&) const = default;
    };
    /// Alternatives in declaration order; the index is the case's position.
    using Payload = std::variant<Lock, Unlock, Device, Charging, Launch>;
    enum class Case { lock, unlock, device, charging, launch };

    LiveActivity() : m_payload(Lock{}) {}
    LiveActivity(Payload payload) : m_payload(std::move(payload)) {}

    static LiveActivity lock() { return LiveActivity(Lock{}); }
    static LiveActivity unlock() { return LiveActivity(Unlock{}); }
    static LiveActivity device(QString name, DeviceKind kind) { return LiveActivity(Device{std::move(name), kind}); }
    static LiveActivity charging(int percent) { return LiveActivity(Charging{percent}); }
    static LiveActivity launch() { return LiveActivity(Launch{}); }

    Case type() const { return static_cast<Case>(m_payload.index()); }
    const Payload& payload() const { return m_payload; }
    /// The payload of case `T`, or null when the activity is another case.
    template <typename T>
    const T* as() const
    {
        return std::get_if<T>(&m_payload);
    }

    bool operator==(const LiveActivity&) const = default;

private:
    Payload m_payload;
};

inline size_t qHash(const LiveActivity& activity, size_t seed = 0) noexcept
{
    const auto index = static_cast<int>(activity.payload().index());
    if (const auto* device = activity.as<LiveActivity::Device>())
        return qHashMulti(seed, index, device->name, device->kind);
    if (const auto* charging = activity.as<LiveActivity::Charging>())
        return qHashMulti(seed, index, charging->percent);
    return qHash(index, seed);
}

template <>
struct std::hash<LiveActivity> {
    size_t operator()(const LiveActivity& activity) const noexcept { return qHash(activity); }
};
