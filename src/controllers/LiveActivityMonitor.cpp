/*
 * Turns screen lock, unlock and Bluetooth connect notifications into the owner's callbacks.
 * `start` sets the end of the quiet period from scheduler time and holds one subscription for each
 * source; their callbacks go through a QPointer, so none reach a destroyed monitor. A connect is
 * filtered and keyed in `deviceConnected`, then `announce` applies the quiet period and a per-key
 * cooldown kept in `m_lastAnnounced`.
 */
#include "controllers/LiveActivityMonitor.h"

#include "core/Scheduler.h"
#include "platform/BluetoothConnectWatcher.h"
#include "platform/ScreenLockMonitor.h"

#include <QPointer>

#include <array>
#include <utility>

LiveActivityMonitor::LiveActivityMonitor(ScreenLockMonitor& screenLock, BluetoothConnectWatcher& bluetooth,
                                         Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_screenLock(screenLock), m_bluetooth(bluetooth), m_scheduler(scheduler)
{
}

void LiveActivityMonitor::start()
{
    // Until the first start this bound is infinity, so nothing is announced; a start at 100 s
    // ignores connects until 102.5 s.
    m_ignoreConnectsUntil = m_scheduler.now() + kQuietPeriod;
    QPointer<LiveActivityMonitor> self(this);
    m_lockObservation = m_screenLock.observe(
        [self] {
            if (self && self->onLock)
                self->onLock();
        },
        [self] {
            if (self && self->onUnlock)
                self->onUnlock();
        });
    m_connectRegistration = m_bluetooth.registerForConnects([self](const BluetoothDevice& device) {
        if (self)
            self->deviceConnected(device);
    });
}

void LiveActivityMonitor::stop()
{
    m_lockObservation.reset();
    m_connectRegistration.reset();
}

bool LiveActivityMonitor::isPhone(const QString& name, std::optional<int> majorClass)
{
    if (majorClass == 2)
        return true;
    // "headphone" contains "phone"; headphones are announced, phones are not.
    const QString lower = name.toLower().remove(QStringLiteral("headphone"));
    return lower.contains(QStringLiteral("iphone")) || lower.contains(QStringLiteral("phone"));
}

DeviceKind LiveActivityMonitor::deviceKind(const QString& name)
{
    static const std::array<std::pair<const char*, DeviceKind>, 8> kRules{{
        {"airpod", DeviceKind::airpods},
        {"buds", DeviceKind::airpods},
        {"headphone", DeviceKind::airpods},
        {"keyboard", DeviceKind::keyboard},
        {"magic key", DeviceKind::keyboard},
        {"mouse", DeviceKind::mouse},
        {"trackpad", DeviceKind::mouse},
        {"mx ", DeviceKind::mouse},
    }};
    const QString lower = name.toLower();
    // The first rule that matches wins: "MX Keys Keyboard" finds "keyboard" before "mx ", so it is
    // a keyboard.
    for (const auto& [text, kind] : kRules) {
        if (lower.contains(QLatin1String(text)))
            return kind;
    }
    return DeviceKind::generic;
}

void LiveActivityMonitor::deviceConnected(const BluetoothDevice& device)
{
    const QString name = device.name.value_or(QStringLiteral("Bluetooth Device"));
    if (isPhone(name, device.majorClass))
        return;
    // A device with neither address nor name shares the key "Bluetooth Device", and so one
    // cooldown, with every other such device.
    const QString key = device.address.value_or(name);
    const DeviceKind kind = deviceKind(name);
    // The decision uses the time the task runs, on the main thread, where the times live.
    m_scheduler.after(0, [this, key, name, kind] { announce(key, name, kind); }, this);
}

void LiveActivityMonitor::announce(const QString& key, const QString& name, DeviceKind kind)
{
    const double now = m_scheduler.now();
    if (now < m_ignoreConnectsUntil)
        return;
    // The time is stored only when announcing, so skipped connects do not extend the cooldown:
    // announced at 1000 s, a reconnect at 1500 s is skipped and one at 1700 s is announced.
    if (const auto last = m_lastAnnounced.constFind(key);
        last != m_lastAnnounced.constEnd() && now - *last < kAnnounceCooldown)
        return;
    m_lastAnnounced.insert(key, now);
    if (onDeviceConnect)
        onDeviceConnect(name, kind);
}
