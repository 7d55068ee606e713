#pragma once

#include "core/AtomicFile.h"
#include "core/ScopedTask.h"
#include "core/UserDefaults.h"

#include <QHash>
#include <QJsonObject>

class Scheduler;

/// Stored values in one JSON file that keeps each value's type, rewritten atomically on every write.
/// A file that doesn't parse is moved aside (never overwritten) and the domain starts empty; one
/// that cannot be read, or is no regular file, is neither read nor ever written.
///
/// A file larger than its bound is not read, so none that large is ever written: such a write is
/// refused as a full disk is. A write that fails (a full disk, a read-only folder, the bound)
/// leaves the file as it was and the values in memory: the whole file is written again at the next change, every `retryInterval` seconds
/// on `retryScheduler` while something is pending, and at `flushPendingWrites`.
class JsonFileUserDefaults : public UserDefaults {
public:
    static constexpr double retryInterval = 20.0;
    /// Files larger than this are not read, and none is written.
    static constexpr qint64 maximumFileBytes = qint64(256) * 1024 * 1024;
    /// What the user is told when a write would make the file larger than it may be.
    static const QString tooLargeText;

    /// Without a scheduler, failed writes are tried again only at the next change and at quit.
    /// `maximumBytes` bounds the file read and written (tests give a small one).
    explicit JsonFileUserDefaults(QString filePath, Scheduler* retryScheduler = nullptr,
                                  qint64 maximumBytes = maximumFileBytes);

    /// `$XDG_CONFIG_HOME/Quillhaven/defaults.json`.
    static QString standardPath();
    QString filePath() const { return m_filePath; }
    std::optional<QByteArray> undecodableEntry(const QString& key) const override;

    /// Whether the file lacks changes that a failed write could not put there.
    bool hasPendingWrite() const { return m_pending; }
    void flushPendingWrites() override;

protected:
    void persist(const QVariantMap& stored, const QString& changedKey) override;
    void persistTogether(const QVariantMap& stored, const QStringList& changedKeys) override;

private:
    /// Part of the file's text: as it is, or, for data, its bytes to be written as base64.
    struct Piece {
        QByteArray bytes;
        bool asBase64 = false;
        qint64 sizeInFile() const;
    };
    using Pieces = QList<Piece>;

    void readFile();
    void refuseFile(const char* why);
    void setAside(const QString& reason);
    void writeFile();
    std::optional<FileWriteFailure> writePieces(const Pieces& pieces) const;
    Pieces documentPieces();
    Pieces encodedEntry(const QString& key);
    void retryLater();

    QString m_filePath;
    Scheduler* m_retryScheduler;
    qint64 m_maximumBytes;
    bool m_pending = false;
    ScopedTask m_retryTask;
    // Entries this version cannot decode, written back unchanged until their key is set or removed.
    QJsonObject m_undecodable;
    // Each entry's text in the file, kept until its key changes, so that writing one key does not
    // encode the others again. Data is kept once, as the stored bytes, and turned into base64 a
    // piece at a time while the file is written: a large value (the notes) has no second copy.
    QHash<QString, Pieces> m_encoded;
};
