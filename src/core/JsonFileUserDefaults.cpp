/*
 * Keeps user settings in one JSON file: the constructor reads and decodes it, and every change
 * rewrites the whole file through replaceFileAtomically. Each key's encoded text is cached in
 * m_encoded until persist or persistTogether names that key as changed. Entries that fail to
 * decode stay in m_undecodable and are written back unchanged. A failed or oversized write sets
 * m_pending, schedules a retry and reports a message; a later success clears the flag and cancels
 * the retry. Once m_filePath is cleared (a refused or unmovable file), no write happens again.
 */
#include "core/JsonFileUserDefaults.h"

#include "core/AtomicFile.h"
#include "core/RegularFile.h"
#include "core/Scheduler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <utility>

// Each value is stored as {"type": ..., "value": ...}; integers travel as strings so that every
// 64-bit value survives JSON's doubles, data as base64.
namespace {
QJsonObject encode(const QVariant& value)
{
    // Any type not listed falls to the default branch and is kept as its toString text, so it
    // reads back as a string.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {{"type", "bool"}, {"value", value.toBool()}};
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Both Int and LongLong read back as a qint64 QVariant, so a stored Int returns as
        // LongLong.
        return {{"type", "integer"}, {"value", QString::number(value.toLongLong())}};
    case QMetaType::Double: {
        const double number = value.toDouble();
        // JSON has no NaN or infinity; keep them as text so nothing is lost.
        if (!std::isfinite(number))
            return {{"type", "double"}, {"value", QString::number(number)}};
        return {{"type", "double"}, {"value", number}};
    }
    case QMetaType::QByteArray:
        return {{"type", "data"}, {"value", QString::fromLatin1(value.toByteArray().toBase64())}};
    default:
        return {{"type", "string"}, {"value", value.toString()}};
    }
}

std::optional<QVariant> decode(const QJsonValue& json)
{
    // A non-object entry gives an empty object here, so its type is empty and it ends as
    // undecodable.
    const QJsonObject object = json.toObject();
    const QString type = object.value("type").toString();
    const QJsonValue value = object.value("value");
    if (type == u"bool" && value.isBool())
        return QVariant(value.toBool());
    if (type == u"integer" && value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        // Text that is not a whole number in 64-bit range, such as "12x", gives no value, and the
        // entry is kept aside as undecodable.
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (type == u"double" && value.isDouble())
        return QVariant(value.toDouble());
    // This reads the text form that encode writes for NaN and infinity.
    if (type == u"double" && value.isString()) {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (type == u"string" && value.isString())
        return QVariant(value.toString());
    if (type == u"data" && value.isString())
        return QVariant(QByteArray::fromBase64(value.toString().toLatin1()));
    // An unknown type, or a value of the wrong JSON kind for its type, is undecodable.
    return std::nullopt;
}

/// `"key":{"type":...,"value":...}` as one member of the file's object.
QByteArray jsonMember(const QString& key, const QJsonValue& entry)
{
    // For key "a" the compact document is {"a":{...}}; mid(1).chopped(1) strips the outer braces,
    // leaving "a":{...}.
    return QJsonDocument(QJsonObject{{key, entry}}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

// Base64 is written in pieces of this many bytes' worth, a multiple of 3 so that they join up.
constexpr qsizetype base64PieceBytes = 3 * 256 * 1024;

/// What the user is told about a write that failed.
QString failureText(const FileWriteFailure& failure)
{
    switch (failure.error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Can't save: the disk is full");
    case EROFS:
        return QStringLiteral("Can't save: the disk is read-only");
    case EACCES:
    case EPERM:
        return QStringLiteral("Can't save: the settings folder can't be written");
    default:
        return QStringLiteral("Can't save: ") + failure.reason;
    }
}
} // namespace

const QString JsonFileUserDefaults::tooLargeText = QStringLiteral("Can't save: too many notes");

qint64 JsonFileUserDefaults::Piece::sizeInFile() const
{
    // Base64 size with padding: 5 bytes give (5+2)/3*4 = 8 characters, 0 bytes give 0.
    return asBase64 ? (bytes.size() + 2) / 3 * 4 : bytes.size();
}

JsonFileUserDefaults::JsonFileUserDefaults(QString filePath, Scheduler* retryScheduler, qint64 maximumBytes)
    : m_filePath(std::move(filePath)), m_retryScheduler(retryScheduler), m_maximumBytes(maximumBytes)
{
    readFile();
}

QString JsonFileUserDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quillhaven/defaults.json";
}

std::optional<QByteArray> JsonFileUserDefaults::undecodableEntry(const QString& key) const
{
    const auto entry = m_undecodable.constFind(key);
    if (entry == m_undecodable.constEnd())
        return std::nullopt;
    // Wrapped in an array, since a bare value is no JSON document.
    return QJsonDocument(QJsonArray{*entry}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

void JsonFileUserDefaults::readFile()
{
    // With no file, nothing is loaded and the path is kept, so the first write creates it.
    if (!QFileInfo::exists(m_filePath))
        return;
    // Opened without waiting: a FIFO or device put at the path would otherwise hold the start.
    const RegularFile file(m_filePath);
    if (!file.isOpen())
        return refuseFile(QFileInfo(m_filePath).isFile() ? "cannot read" : "is no regular file");
    // The bounded read gives no bytes when it fails or the file exceeds m_maximumBytes; the size
    // decides which reason is printed.
    const std::optional<QByteArray> bytes = file.size() == 0 ? QByteArray() : file.readAll(m_maximumBytes);
    if (!bytes)
        return refuseFile(file.size() > m_maximumBytes ? "is too large" : "cannot read");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    // A parse error, or valid JSON that is not an object such as a top-level array, moves the file
    // aside.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        setAside(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object"));
        return;
    }
    QVariantMap stored;
    const QJsonObject root = document.object();
    // Each entry is decoded on its own, so one bad entry loses none of the others.
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (auto value = decode(it.value()))
            stored.insert(it.key(), *value);
        else
            m_undecodable.insert(it.key(), it.value());
    }
    load(stored);
}

void JsonFileUserDefaults::refuseFile(const char* why)
{
    std::fprintf(stderr, "Quillhaven: settings file %s %s; starting with no stored settings, which will not be saved\n",
                 qPrintable(m_filePath), why);
    m_filePath.clear(); // what could not be read must not be overwritten
}

void JsonFileUserDefaults::setAside(const QString& reason)
{
    const QString aside = m_filePath + ".corrupt-" + QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss");
    // When the move succeeds, m_filePath is kept, so the next write creates a fresh file at the
    // old path.
    const bool moved = QFile::rename(m_filePath, aside);
    std::fprintf(stderr, "Quillhaven: settings file %s is unreadable (%s); %s\n", qPrintable(m_filePath),
                 qPrintable(reason),
                 moved ? qPrintable("kept as " + aside) : "it could not be moved aside and will not be written");
    if (!moved)
        m_filePath.clear(); // never overwrite what we could not keep
}

void JsonFileUserDefaults::persist(const QVariantMap&, const QString& changedKey)
{
    // Dropping the cached text and the undecodable entry makes the next write encode the key's new
    // value, or leave it out when it was removed.
    m_undecodable.remove(changedKey);
    m_encoded.remove(changedKey);
    // Caches are still updated without a path, so nothing stale is kept.
    if (m_filePath.isEmpty())
        return;
    writeFile();
}

void JsonFileUserDefaults::persistTogether(const QVariantMap&, const QStringList& changedKeys)
{
    for (const QString& key : changedKeys) {
        m_undecodable.remove(key);
        m_encoded.remove(key);
    }
    if (m_filePath.isEmpty())
        return;
    writeFile();
}

void JsonFileUserDefaults::flushPendingWrites()
{
    // Only a write that failed earlier leaves anything to flush.
    if (!m_pending)
        return;
    writeFile();
    if (m_pending)
        std::fprintf(stderr, "Quillhaven: quitting with settings and notes that could not be written to %s\n",
                     qPrintable(m_filePath));
}

void JsonFileUserDefaults::writeFile()
{
    // The size is summed from the pieces before anything is written; base64 pieces count their
    // encoded length.
    const Pieces pieces = documentPieces();
    qint64 size = 0;
    for (const Piece& piece : pieces)
        size += piece.sizeInFile();
    // A file the next start would refuse to read is not written: that start would lose everything.
    const std::optional<FileWriteFailure> failure = size > m_maximumBytes
        ? std::optional(FileWriteFailure{EFBIG, QStringLiteral("%1 bytes, more than the %2 a settings file may hold")
                                                     .arg(size)
                                                     .arg(m_maximumBytes)})
        : writePieces(pieces);
    if (!failure) {
        if (m_pending)
            std::fprintf(stderr, "Quillhaven: %s holds every setting again\n", qPrintable(m_filePath));
        m_pending = false;
        m_retryTask.cancel();
        reportWriteRecovered();
        return;
    }
    // The file keeps what it had and the values stay in memory until a write succeeds.
    if (!m_pending)
        std::fprintf(stderr, "Quillhaven: cannot write %s (%s); the file keeps the settings it had, and the "
                             "changes are written as soon as they can be\n",
                     qPrintable(m_filePath), qPrintable(failure->reason));
    m_pending = true;
    retryLater();
    // tooLargeText is shown only for the size bound; other failures map their errno to a message.
    reportWriteFailure(size > m_maximumBytes ? tooLargeText : failureText(*failure));
}

std::optional<FileWriteFailure> JsonFileUserDefaults::writePieces(const Pieces& pieces) const
{
    // Creates the settings folder on the first write.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // Any false from the sink stops the writing at once.
    return replaceFileAtomically(m_filePath, [&pieces](const ContentSink& write) {
        for (const Piece& piece : pieces) {
            if (!piece.asBase64) {
                if (!write(piece.bytes))
                    return;
                continue;
            }
            // Each slice is 786432 bytes, giving 1048576 base64 characters; a slice length
            // divisible by 3 gets no padding, so only the last slice can end in "=".
            for (qsizetype at = 0; at < piece.bytes.size(); at += base64PieceBytes) {
                const qsizetype length = std::min(base64PieceBytes, piece.bytes.size() - at);
                if (!write(QByteArray::fromRawData(piece.bytes.constData() + at, length).toBase64()))
                    return;
            }
        }
    });
}

JsonFileUserDefaults::Pieces JsonFileUserDefaults::documentPieces()
{
    QStringList keys = storedKeys();
    // Undecodable keys that now hold a stored value already appear in storedKeys, so adding them
    // again would write them twice.
    for (auto it = m_undecodable.begin(); it != m_undecodable.end(); ++it) {
        if (!hasStoredValue(it.key()))
            keys.append(it.key());
    }
    // Sorting keeps the file's order the same from one write to the next.
    keys.sort();
    Pieces pieces{{"{\n"}};
    const char* separator = "    ";
    for (const QString& key : keys) {
        // The first entry gets "    " and every later one ",\n    ", giving "{\n    a,\n
        // b\n}\n".
        pieces.append({std::exchange(separator, ",\n    ")});
        pieces.append(encodedEntry(key));
    }
    pieces.append({"\n}\n"});
    return pieces;
}

JsonFileUserDefaults::Pieces JsonFileUserDefaults::encodedEntry(const QString& key)
{
    // A cache hit skips encoding again; for data the cached piece holds the bytes, not base64.
    if (const auto cached = m_encoded.constFind(key); cached != m_encoded.constEnd())
        return *cached;
    Pieces text;
    const QVariant value = storedValues().value(key);
    if (!hasStoredValue(key)) {
        // A key with no stored value can only come from m_undecodable, and its JSON is written
        // back exactly.
        text = {{jsonMember(key, m_undecodable.value(key))}};
    } else if (value.typeId() != QMetaType::QByteArray) {
        text = {{jsonMember(key, encode(value))}};
    } else {
        // Base64 needs no escaping: it goes in as it is, without passing through a JSON string.
        const QByteArray empty = jsonMember(key, QJsonObject{{"type", "data"}, {"value", ""}});
        Q_ASSERT(empty.endsWith("\"\"}"));
        // chopped(2) removes the closing "} so the text ends with the opening quote; the raw bytes
        // follow as base64, then "} closes string and object.
        text = {{empty.chopped(2)}, {value.toByteArray(), true}, {"\"}"}};
    }
    m_encoded.insert(key, text);
    return text;
}

void JsonFileUserDefaults::retryLater()
{
    // Without a scheduler, retries happen only at the next change or flush; a pending task is not
    // scheduled twice.
    if (!m_retryScheduler || m_retryTask.isPending())
        return;
    // A failing writeFile calls retryLater again, so tries repeat every retryInterval until one
    // succeeds and cancels the task.
    m_retryTask = m_retryScheduler->after(retryInterval, [this] { writeFile(); });
}
