/*
 * Passes each connect an implementation reports to every registered handler; the observer list
 * itself starts watching when the first handler arrives and stops when the last leaves.
 */
#include "platform/BluetoothConnectWatcher.h"

BluetoothConnectWatcher::BluetoothConnectWatcher(QObject* parent) : QObject(parent) {}

BluetoothConnectWatcher::~BluetoothConnectWatcher() = default;

Subscription BluetoothConnectWatcher::registerForConnects(Handler onConnect)
{
    return m_observers.add(std::move(onConnect));
}

int BluetoothConnectWatcher::observerCount() const { return m_observers.size(); }

void BluetoothConnectWatcher::reportConnected(const BluetoothDevice& device)
{
    m_observers.forEach([&device](const Handler& handler) {
        // An empty handler is skipped rather than called.
        if (handler)
            handler(device);
    });
}
