#pragma once

#include "platform/AutomationBackend.h"

#include <QDBusConnection>

/// Players are controlled over the session bus, which has no consent model: control is possible
/// exactly when the bus is reachable. So every application counts as allowed while the session bus
/// is connected, and as unknown otherwise; asking changes nothing.
class SessionBusAutomationBackend final : public AutomationBackend {
public:
    explicit SessionBusAutomationBackend(QDBusConnection bus = QDBusConnection::sessionBus());

    int status(const QString& bundleID, bool ask) override;

private:
    QDBusConnection m_bus;
};
