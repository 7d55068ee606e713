#pragma once

#include "platform/SmcTransport.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstring>
#include <map>

/// A sensor service held in memory: each key answers what the test put in, and every call is
/// counted, so tests can see how many calls a read costs.
class FakeSmcTransport : public SmcTransport {
public:
    struct Key {
        bool callSucceeds = true;  // false: the call itself fails
        uint8_t infoResult = 0;    // the key-info answer's result
        uint8_t readResult = 0;    // the read answer's result
        uint32_t dataSize = 0;
        uint32_t dataType = 0;
        QByteArray bytes;
    };

    uint32_t connection = 7; // what open() hands out; 0 means no service
    std::map<uint32_t, Key> keys;
    int openCalls = 0;
    int calls = 0;
    QList<SMCKeyRecord> requests;

    void setKey(uint32_t code, uint32_t type, QByteArray bytes)
    {
        keys[code] = Key{true, 0, 0, uint32_t(bytes.size()), type, bytes};
    }
    int readRequests() const
    {
        return int(std::count_if(requests.begin(), requests.end(), [](const SMCKeyRecord& r) { return r.command == 5; }));
    }

    uint32_t open() override
    {
        ++openCalls;
        return connection;
    }

    bool call(uint32_t conn, uint32_t selector, const SMCKeyRecord& input, SMCKeyRecord& output) override
    {
        ++calls;
        requests.append(input);
        if (conn != connection || conn == 0 || selector != 2)
            return false;
        output = SMCKeyRecord{};
        output.key = input.key;
        const auto found = keys.find(input.key);
        if (found == keys.end()) {
            output.result = 0x84;
            return true;
        }
        const Key& key = found->second;
        if (!key.callSucceeds)
            return false;
        if (input.command == 9) {
            output.result = key.infoResult;
            output.dataSize = key.dataSize;
            output.dataType = key.dataType;
        } else {
            output.result = key.readResult;
            std::memcpy(output.bytes, key.bytes.constData(), std::min<size_t>(size_t(key.bytes.size()), sizeof output.bytes));
        }
        return true;
    }
};
