#include "platform/linux/StandardErrorSystemLog.h"

#include <cstdio>

void StandardErrorSystemLog::write(const QString& line)
{
    // Written as bytes, never through a format string.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
