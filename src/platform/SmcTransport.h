#pragma once

#include "platform/SMCKeyRecord.h"

#include <cstdint>

/// The sensor controller's service: one connection, and calls that exchange one key record.
class SmcTransport {
public:
    virtual ~SmcTransport() = default;

    /// Opens a connection; returns its handle, or 0 when there is no sensor service.
    virtual uint32_t open() = 0;

    /// One call on the connection with the given method selector. False when the call itself
    /// fails; a call that reaches the service reports a key's failure in `output.result` instead.
    virtual bool call(uint32_t connection, uint32_t selector, const SMCKeyRecord& input, SMCKeyRecord& output) = 0;
};
