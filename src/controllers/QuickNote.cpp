#include "controllers/QuickNote.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {
// Stored dates count from the start of 2001, UTC.
constexpr double referenceDateOffset = 978307200.0;
constexpr int canonicalUuidLength = 36;
// Far beyond any real date, and still exact in milliseconds.
constexpr double latestStoredSeconds = 1e13;
} // namespace

QString QuickNote::ageText(const QDateTime& now) const
{
    return ageText(created.msecsTo(now) / 1000);
}

QString QuickNote::ageText(qint64 seconds)
{
    if (seconds < 45)
        return QStringLiteral("now");
    if (seconds < 3600)
        return QString::number(seconds / 60) + u'm';
    if (seconds < 86400)
        return QString::number(seconds / 3600) + u'h';
    return QString::number(seconds / 86400) + u'd';
}

QJsonObject QuickNote::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("text"), text},
        {QStringLiteral("created"), static_cast<double>(created.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset},
    };
}

std::optional<QuickNote> QuickNote::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue created = object.value(QStringLiteral("created"));
    if (!id.isString() || !text.isString() || !created.isDouble())
        return std::nullopt;
    const QString idText = id.toString();
    // Only the bare canonical form; Qt would also take braces.
    const QUuid uuid = QUuid::fromString(idText);
    if (idText.size() != canonicalUuidLength || (uuid.isNull() && idText != QUuid().toString(QUuid::WithoutBraces)))
        return std::nullopt;
    const double seconds =
        std::clamp(created.toDouble() + referenceDateOffset, -latestStoredSeconds, latestStoredSeconds);
    QuickNote note;
    note.id = uuid;
    note.text = text.toString();
    note.created = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)), Qt::UTC);
    return note;
}
