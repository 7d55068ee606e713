#pragma once

#include "controllers/BatterySnapshot.h"
#include "controllers/PowerSourceMonitor.h"
#include "core/ObservableObject.h"
#include "core/Published.h"

#include <functional>

class PowerSource;

/// Keeps the last battery reading and tells its owner when external power is connected.
class BatteryController : public ObservableObject {
    Q_OBJECT
public:
    explicit BatteryController(PowerSource& source, QObject* parent = nullptr);

    Published<BatterySnapshot> snapshot{this, BatterySnapshot::noBattery()};

    /// Called when a reading with an internal battery shows external power after a reading that
    /// did not; `snapshot` already holds that reading.
    std::function<void()> onPluggedIn;

    /// Takes the first reading as the baseline (it never fires) and follows later ones.
    void start();

    PowerSourceMonitor& monitor() { return m_monitor; }
    bool wasPluggedIn() const { return m_wasPluggedIn; }

private:
    void handle(const BatterySnapshot& reading);

    PowerSourceMonitor m_monitor;
    bool m_wasPluggedIn = false;
    bool m_baselineTaken = false;
};
