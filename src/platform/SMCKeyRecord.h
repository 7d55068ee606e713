#pragma once

#include <cstddef>
#include <cstdint>

/// The sensor controller's key record: one fixed 80-byte record goes in, one comes back. The
/// layout is the controller's wire format and must not change; multi-byte integers are in the
/// machine's own (little-endian) order.
struct SMCKeyRecord {
    uint32_t key = 0;                // four characters, the first in the most significant byte
    uint8_t version[6] = {};         // zero in every request
    uint8_t padding0[2] = {};
    uint8_t powerLimits[16] = {};    // zero in every request
    uint32_t dataSize = 0;           // key info: the value's size; read request: bytes to read
    uint32_t dataType = 0;           // key info: the value's type, packed like `key`
    uint8_t dataAttributes = 0;
    uint8_t padding1[3] = {};
    uint8_t result = 0;              // 0 on success
    uint8_t status = 0;
    uint8_t command = 0;             // read a value (5) or ask for a key's size and type (9)
    uint8_t padding2 = 0;
    uint32_t data32 = 0;
    uint8_t bytes[32] = {};          // a read answer's value, its first `dataSize` bytes significant
};

static_assert(sizeof(SMCKeyRecord) == 80);
static_assert(offsetof(SMCKeyRecord, key) == 0);
static_assert(offsetof(SMCKeyRecord, version) == 4);
static_assert(offsetof(SMCKeyRecord, padding0) == 10);
static_assert(offsetof(SMCKeyRecord, powerLimits) == 12);
static_assert(offsetof(SMCKeyRecord, dataSize) == 28);
static_assert(offsetof(SMCKeyRecord, dataType) == 32);
static_assert(offsetof(SMCKeyRecord, dataAttributes) == 36);
static_assert(offsetof(SMCKeyRecord, padding1) == 37);
static_assert(offsetof(SMCKeyRecord, result) == 40);
static_assert(offsetof(SMCKeyRecord, status) == 41);
static_assert(offsetof(SMCKeyRecord, command) == 42);
static_assert(offsetof(SMCKeyRecord, padding2) == 43);
static_assert(offsetof(SMCKeyRecord, data32) == 44);
static_assert(offsetof(SMCKeyRecord, bytes) == 48);
