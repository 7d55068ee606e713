#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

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

    friend bool operator==(const QuickNote&, const QuickNote&) = default;
};
