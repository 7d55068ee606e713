#pragma once

#include "controllers/LiveActivity.h"
#include "core/Subscription.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <limits>

class BluetoothConnectWatcher;
class Scheduler;
class ScreenLockMonitor;
struct BluetoothDevice;

/// Turns screen lock, unlock and Bluetooth connects into callbacks for the island. Phones are
/// left out, nothing is announced in the first 2.5 s after start, and each device at most once
/// in 600 s.
class LiveActivityMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr double kQuietPeriod = 2.5;
    static constexpr double kAnnounceCooldown = 600.0;

    LiveActivityMonitor(ScreenLockMonitor& screenLock, BluetoothConnectWatcher& bluetooth, Scheduler& scheduler,
                        QObject* parent = nullptr);

    std::function<void()> onLock;
    std::function<void()> onUnlock;
    std::function<void(const QString& name, DeviceKind kind)> onDeviceConnect;

    /// Opens the quiet period and starts following lock, unlock and connects.
    void start();
    /// Stops following them; the quiet period and the announcement times are kept.
    void stop();
    bool isStarted() const { return m_lockObservation.isActive(); }

    /// Handles one connected device: filters it now, decides on announcing in a main-thread task.
    void deviceConnected(const BluetoothDevice& device);

    /// Guesses the kind of a device from its name.
    static DeviceKind deviceKind(const QString& name);
    /// Phones are never announced: major class 2, or a name mentioning a phone (headphones aside).
    static bool isPhone(const QString& name, std::optional<int> majorClass);

private:
    void announce(const QString& key, const QString& name, DeviceKind kind);

    ScreenLockMonitor& m_screenLock;
    BluetoothConnectWatcher& m_bluetooth;
    Scheduler& m_scheduler;
    Subscription m_lockObservation;
    Subscription m_connectRegistration;
    double m_ignoreConnectsUntil = std::numeric_limits<double>::infinity();
    QHash<QString, double> m_lastAnnounced;
};
