/*
 * connectDevice reports a connection at once, and isWatching shows whether the base class has
 * started watching, which it does while observers are present.
 */
#pragma once

#include "platform/BluetoothConnectWatcher.h"

/// Bluetooth connects that a test makes happen.
class FakeBluetoothConnectWatcher : public BluetoothConnectWatcher {
public:
    using BluetoothConnectWatcher::BluetoothConnectWatcher;

    void connectDevice(const BluetoothDevice& device) { reportConnected(device); }
    bool isWatching() const { return m_watching; }

protected:
    void startWatching() override { m_watching = true; }
    void stopWatching() override { m_watching = false; }

private:
    bool m_watching = false;
};
