#pragma once

#include "core/ScopedTask.h"
#include "core/UserDefaults.h"

#include <QByteArrayList>
#include <QHash>
#include <QJsonObject>

class Scheduler;

/// Stored values in one JSON file that keeps each value's type, rewritten atomically on every write.
/// A file that doesn't parse is moved aside (never overwritten) and the domain starts empty; one
/// that cannot be read, or is no regular file, is neither read nor ever written.
///
/// A write that fails (a full disk, a read-only folder) leaves the file as it was and the values
/// in memory: the whole file is written again at the next change, every `retryInterval` seconds
/// on `retryScheduler` while something is pending, and at `flushPendingWrites`.
class JsonFileUserDefaults : public UserDefaults {
public:
    static constexpr double retryInterval = 20.0;
    /// Files larger than this are not read (and so never written).
    static constexpr qint64 maximumFileBytes = qint64(256) * 1024 * 1024;

    /// Without a scheduler, failed writes are tried again only at the next change and at quit.
    explicit JsonFileUserDefaults(QString filePath, Scheduler* retryScheduler = nullptr);

    /// `$XDG_CONFIG_HOME/Quillhaven/defaults.json`.
    static QString standardPath();
    QString filePath() const { return m_filePath; }
    std::optional<QByteArray> undecodableEntry(const QString& key) const override;

    /// Whether the file lacks changes that a failed write could not put there.
    bool hasPendingWrite() const { return m_pending; }
    void flushPendingWrites() override;

protected:
    void persist(const QVariantMap& stored, const QString& changedKey) override;

private:
    void readFile();
    void refuseFile(const char* why);
    void setAside(const QString& reason);
    void writeFile();
    QByteArrayList documentPieces();
    QByteArrayList encodedEntry(const QString& key);
    void retryLater();

    QString m_filePath;
    Scheduler* m_retryScheduler;
    bool m_pending = false;
    ScopedTask m_retryTask;
    // Entries this version cannot decode, written back unchanged until their key is set or removed.
    QJsonObject m_undecodable;
    // Each entry's text in the file, kept until its key changes: a large value (the notes) is not
    // encoded again when another key is written.
    QHash<QString, QByteArrayList> m_encoded;
};
