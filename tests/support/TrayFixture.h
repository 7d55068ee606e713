#pragma once

#include "platform/linux/PosixFileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

/// Temporary folders for file-tray tests: a tray, an outside folder files are dropped from and
/// a Desktop, all under one temporary root.
struct TrayFixture {
    QTemporaryDir root;
    QString tray = root.filePath(QStringLiteral("data/Quillhaven/FileTray"));
    QString outside = root.filePath(QStringLiteral("outside"));
    QString desktop = root.filePath(QStringLiteral("Desktop"));

    TrayFixture()
    {
        QDir().mkpath(tray);
        QDir().mkpath(outside);
    }
    // Qt's own removal skips names that are not UTF-8 and the folders holding them; the
    // program's removal goes by bytes.
    ~TrayFixture() { PosixFileOps().removeTree(root.path()); }
    TrayFixture(const TrayFixture&) = delete;
    TrayFixture& operator=(const TrayFixture&) = delete;

    static void write(const QString& path, const QByteArray& content = "content")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool exists(const QString& path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    }
    static bool isLink(const QString& path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    /// Every entry of a folder, hidden ones included, sorted.
    static QStringList allEntries(const QString& folder)
    {
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                   | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    QString out(const QString& name) const { return outside + QLatin1Char('/') + name; }
    QString in(const QString& name) const { return tray + QLatin1Char('/') + name; }
    QUrl outUrl(const QString& name) const { return QUrl::fromLocalFile(out(name)); }
    QUrl inUrl(const QString& name) const { return QUrl::fromLocalFile(in(name)); }
};

/// A small tmpfs mounted for one test (root only); unmounted when it goes. `flags` as for
/// mount(2): MS_RDONLY makes a read-only file system.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const QString& path, const char* size = "size=256k", unsigned long flags = 0) : m_path(path)
    {
        QDir().mkpath(path);
        m_mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", flags, size) == 0;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }

private:
    QString m_path;
    bool m_mounted = false;
};

inline dev_t deviceOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}
