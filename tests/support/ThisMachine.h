#pragma once

#include <QFile>
#include <QStringList>

/// Whether this process sees its root folder mounted from a block device. Containers and chroots
/// often don't (an overlay, or no root mount at all), and then no local volume can be listed.
inline bool rootIsOnABlockDevice()
{
    QFile mountinfo(QStringLiteral("/proc/self/mountinfo"));
    if (!mountinfo.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : mountinfo.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const int separator = fields.indexOf("-");
        if (fields.size() > 4 && fields[4] == "/" && separator > 0 && fields.size() > separator + 2 &&
            fields[separator + 2].startsWith("/dev/"))
            return true;
    }
    return false;
}
