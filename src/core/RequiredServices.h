#pragma once

#include <QtGlobal>

/// Checks that every service of one holder (a struct of service pointers) is set. Services are
/// handed in: the composition root builds the real ones once, tests build fakes. A null one is a
/// programming error, and quietly building a real one instead would let a test reach the real
/// session, so the check stops the program, naming `holder.field`.
class RequiredServices {
public:
    explicit RequiredServices(const char* holder) : m_holder(holder) {}

    void require(const void* service, const char* field) const
    {
        if (!service)
            qFatal("%s.%s is not set: every service must be handed in (the program's come from LinuxServices, "
                   "a test's from its fakes)",
                   m_holder, field);
    }

private:
    const char* m_holder;
};
