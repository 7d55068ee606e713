#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

/// A throw-away tree standing in for /proc, /sys and /dev. Paths are given as absolute paths of
/// the running system ("/proc/stat") and land under the fixture's own root.
class SysFixture {
public:
    QString root() const { return m_dir.path(); }
    QString path(const QString& absolute) const { return m_dir.path() + absolute; }

    void write(const QString& absolute, const QByteArray& content) const
    {
        QDir().mkpath(QFileInfo(path(absolute)).path());
        QFile file(path(absolute));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }
    void makeDirectory(const QString& absolute) const { QDir().mkpath(path(absolute)); }
    /// A symbolic link at `absolute` pointing at `target` (relative targets stay inside the tree).
    void link(const QString& absolute, const QString& target) const
    {
        QDir().mkpath(QFileInfo(path(absolute)).path());
        QFile::link(target, path(absolute));
    }
    void remove(const QString& absolute) const { QFile::remove(path(absolute)); }

private:
    QTemporaryDir m_dir;
};
