#pragma once

#include <QtGlobal>

/// Stops the program, naming `holder.field`, when `service` is null. Services are handed in: the
/// composition root builds the real ones once, tests build fakes. A null one is a programming
/// error, and quietly building a real one instead would let a test reach the real session.
inline void requireService(const void* service, const char* holder, const char* field)
{
    if (!service)
        qFatal("%s.%s is not set: every service must be handed in (the program's come from LinuxServices, "
               "a test's from its fakes)",
               holder, field);
}
