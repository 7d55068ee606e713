/*
 * Turns the login item on or off through the platform service and logs the service's error text
 * when the change does not take.
 */
#include "model/LoginItem.h"

#include "platform/LoginItemService.h"
#include "platform/SystemLog.h"

bool LoginItem::setEnabled(bool enabled)
{
    // A Failure with no value means the change took; otherwise its text ends the logged line.
    const LoginItemService::Failure failure = enabled ? m_service.registerItem() : m_service.unregisterItem();
    if (!failure)
        return true;
    m_log.write(QStringLiteral("LoginItem: failed to ") + (enabled ? QStringLiteral("register") : QStringLiteral("unregister"))
                + QStringLiteral(" \u2014 ") + *failure);
    return false;
}

bool LoginItem::isEnabled() const { return m_service.status() == LoginItemService::Status::enabled; }
