#include "controllers/BatteryController.h"

#include <QPointer>

BatteryController::BatteryController(PowerSource& source, QObject* parent)
    : ObservableObject(parent), m_monitor(source)
{
}

void BatteryController::start()
{
    QPointer<BatteryController> self(this);
    m_monitor.onChange = [self](const BatterySnapshot& reading) {
        if (self)
            self->handle(reading);
    };
    m_baselineTaken = false;
    m_monitor.start();
    if (!m_baselineTaken) {
        // No first reading: the initial snapshot (external power) is the baseline, so a later
        // first reading that shows external power is not taken for a plug-in.
        m_wasPluggedIn = snapshot->isPluggedIn;
        m_baselineTaken = true;
    }
}

void BatteryController::handle(const BatterySnapshot& reading)
{
    if (!m_baselineTaken) {
        m_baselineTaken = true;
        m_wasPluggedIn = reading.isPluggedIn;
        snapshot = reading;
        return;
    }
    if (reading.isPluggedIn) {
        const bool was = m_wasPluggedIn;
        m_wasPluggedIn = true;
        snapshot = reading;
        if (!was && reading.hasBattery && onPluggedIn)
            onPluggedIn();
    } else {
        m_wasPluggedIn = false;
        snapshot = reading;
    }
}
