/*
 * Keeps a login item's status in memory and logs each register or unregister call by name. While a
 * failure set for a call tests false, that call succeeds and moves the status. Once the failure
 * tests true, every later call of that kind returns it and leaves the status as it was.
 */
#pragma once

#include "platform/LoginItemService.h"

#include <QStringList>

/// An in-memory login item. A successful call moves the status; a call set to fail leaves it.
class FakeLoginItemService : public LoginItemService {
public:
    Status status() const override { return m_status; }
    Failure registerItem() override
    {
        m_calls << QStringLiteral("register");
        if (!m_registerFailure)
            m_status = Status::enabled;
        return m_registerFailure;
    }
    Failure unregisterItem() override
    {
        m_calls << QStringLiteral("unregister");
        if (!m_unregisterFailure)
            m_status = Status::notRegistered;
        return m_unregisterFailure;
    }

    // Changes the status without logging a call.
    void setStatus(Status status) { m_status = status; }
    void failRegister(Failure failure) { m_registerFailure = std::move(failure); }
    void failUnregister(Failure failure) { m_unregisterFailure = std::move(failure); }
    const QStringList& calls() const { return m_calls; }

private:
    Status m_status = Status::notRegistered;
    Failure m_registerFailure;
    Failure m_unregisterFailure;
    QStringList m_calls;
};
