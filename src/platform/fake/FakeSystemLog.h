/*
 * Appends each written line to an in-memory list that a test reads back in order.
 */
#pragma once

#include "platform/SystemLog.h"

#include <QStringList>

/// Captures log lines for tests.
class FakeSystemLog : public SystemLog {
public:
    void write(const QString& line) override { m_lines << line; }
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};
