#pragma once

#include "core/ObserverList.h"
#include "core/Subscription.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

/// What the system tells about a Bluetooth device that connected. Any field may be missing.
struct BluetoothDevice {
    std::optional<QString> name;
    std::optional<QString> address;    ///< "AA:BB:CC:DD:EE:FF"
    std::optional<int> majorClass;     ///< the major device class; 2 is a phone
};

/// Bluetooth connections as they happen. Devices already connected when watching starts are
/// not reported.
class BluetoothConnectWatcher : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const BluetoothDevice&)>;

    explicit BluetoothConnectWatcher(QObject* parent = nullptr);
    ~BluetoothConnectWatcher() override;

    /// Calls `onConnect` on the main thread for each device that connects, until the returned
    /// handle is released. The handle may outlive the watcher.
    [[nodiscard]] Subscription registerForConnects(Handler onConnect);

    int observerCount() const;

protected:
    /// Called when the first observer arrives and when the last one leaves.
    virtual void startWatching() = 0;
    virtual void stopWatching() = 0;

    /// Implementations report each connect here.
    void reportConnected(const BluetoothDevice& device);

private:
    ObserverList<Handler> m_observers{[this] { startWatching(); }, [this] { stopWatching(); }};
};
