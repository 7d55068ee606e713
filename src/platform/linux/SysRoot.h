#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

/// The one prefix under which every /proc, /sys and /dev path is read, so tests can hand the
/// readers a fixture tree instead of the running kernel's.
class SysRoot {
public:
    /// An empty root (or "/") reads the running system.
    explicit SysRoot(QString root = QString());

    const QString& root() const { return m_root; }

    /// The filesystem path of an absolute path under the root.
    QString path(const QString& absolute) const { return m_root + absolute; }
    QByteArray nativePath(const QString& absolute) const;

    /// The whole content of a small file, or nothing when it can't be read. Kernel files report no
    /// size, so this reads until the end, giving up beyond `maxBytes`.
    std::optional<QByteArray> read(const QString& absolute, qsizetype maxBytes = 1 << 20) const;
    /// The first line of a file, trimmed (sysfs attributes are one line).
    std::optional<QByteArray> readLine(const QString& absolute) const;

    /// Reads a file by its full filesystem path (already under the root).
    static std::optional<QByteArray> readFile(const QByteArray& nativePath, qsizetype maxBytes = 1 << 20);

private:
    QString m_root;
};
