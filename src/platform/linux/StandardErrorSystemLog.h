#pragma once

#include "platform/SystemLog.h"

/// Writes each line to standard error, where the session's journal collects it.
class StandardErrorSystemLog : public SystemLog {
public:
    void write(const QString& line) override;
};
