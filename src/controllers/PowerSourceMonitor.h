#pragma once

#include "controllers/BatterySnapshot.h"

#include <QList>
#include <QMetaObject>
#include <QVariantMap>

#include <functional>
#include <optional>

class PowerSource;

/// Reads the internal battery from the power-source descriptions and reports every change.
class PowerSourceMonitor {
public:
    explicit PowerSourceMonitor(PowerSource& source);
    ~PowerSourceMonitor();
    PowerSourceMonitor(const PowerSourceMonitor&) = delete;
    PowerSourceMonitor& operator=(const PowerSourceMonitor&) = delete;

    std::function<void(const BatterySnapshot&)> onChange;

    /// Absent when the system gives no power-source information; the no-battery snapshot when no
    /// source is the internal battery.
    std::optional<BatterySnapshot> read() const;
    /// Delivers one reading (when there is one), then follows changes.
    void start();
    /// Takes a reading and delivers it, when there is one.
    void refresh();
    /// Stops following changes.
    void stop();
    bool isStarted() const { return static_cast<bool>(m_registration); }

    /// The snapshot of the first description whose "Type" is "InternalBattery".
    static BatterySnapshot snapshotFrom(const QList<QVariantMap>& descriptions);

private:
    PowerSource& m_source;
    QMetaObject::Connection m_registration;
};
