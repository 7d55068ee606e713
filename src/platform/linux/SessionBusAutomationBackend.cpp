/*
 * Answers every automation query from the session bus connection alone: allowed while connected,
 * undeterminable otherwise.
 */
#include "platform/linux/SessionBusAutomationBackend.h"

namespace {
constexpr int allowed = 0;
constexpr int undeterminable = -1;
} // namespace

SessionBusAutomationBackend::SessionBusAutomationBackend(QDBusConnection bus) : m_bus(std::move(bus)) {}

int SessionBusAutomationBackend::status(const QString&, bool)
{
    return m_bus.isConnected() ? allowed : undeterminable;
}
