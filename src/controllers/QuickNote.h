#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <QByteArray>
#include <QList>

#include <atomic>
#include <optional>

/// One saved quick note, identified by its `id`.
struct QuickNote {
    QUuid id;
    /// The body, timestamp prefix included.
    QString text;
    /// When it was saved.
    QDateTime created;

    /// A short age for the note list: "now", then whole minutes, hours or days ("5m", "2h", "3d").
    QString ageText(const QDateTime& now) const;
    static QString ageText(qint64 seconds);

    /// The stored form: "id" (upper-case canonical UUID), "text", and "created" as seconds since
    /// 2001-01-01 00:00:00 UTC.
    QJsonObject toJson() const;
    /// Needs all three members with their types and a canonical 36-character id; others are ignored.
    static std::optional<QuickNote> fromJson(const QJsonValue& value);

    /// The stored form of a list: the compact JSON array of `toJson` objects, byte for byte as
    /// `QJsonDocument` writes it, made without building the array first. Nothing when `cancelled`
    /// is set before it is done. Touches nothing but `notes`, so it may run on a worker.
    static QByteArray encodeList(const QList<QuickNote>& notes, const std::atomic<bool>* cancelled = nullptr);
    /// The list in `bytes`; nothing when they are no JSON array of notes (one bad element fails it all).
    static std::optional<QList<QuickNote>> decodeList(const QByteArray& bytes);

    friend bool operator==(const QuickNote&, const QuickNote&) = default;
};
