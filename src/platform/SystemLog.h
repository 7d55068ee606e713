#pragma once

#include <QString>

/// The system log. A line is written as given: it is never interpreted as a format.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void write(const QString& line) = 0;
};
