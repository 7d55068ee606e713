/*
 * Converts quick notes to and from their stored JSON form and formats a note's age for display.
 * `toJson` and `fromJson` handle one note, and `decodeList` parses a whole array through
 * QJsonDocument. `encodeList` writes the array straight into bytes, using the local number and
 * string helpers to produce the same compact output as serializing the `toJson` array. Dates are
 * stored as seconds relative to `referenceDateOffset` and are clamped when read back.
 */
#include "controllers/QuickNote.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
// Stored dates count from the start of 2001, UTC.
constexpr double referenceDateOffset = 978307200.0;
constexpr int canonicalUuidLength = 36;
// Far beyond any real date, and still exact in milliseconds.
constexpr double latestStoredSeconds = 1e13;

double storedSeconds(const QDateTime& created)
{
    // Milliseconds are divided by 1000, so fractions of a second survive. Exactly 2001-01-01 UTC
    // gives 0, and 90.5 s later gives 90.5.
    return static_cast<double>(created.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

/// A number as QJsonDocument writes it: whole numbers it can hold exactly as integers, others in
/// their shortest form.
void appendJsonNumber(QByteArray& out, double number)
{
    constexpr double exactIntegers = 9007199254740992.0; // 2^53
    // 60.0 is written as "60" and 60.25 as "60.25"; NaN or infinity becomes null.
    if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < exactIntegers)
        out += QByteArray::number(static_cast<qint64>(number));
    else if (std::isfinite(number))
        out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    else
        out += "null";
}

constexpr char hexDigits[] = "0123456789abcdef";

/// UTF-8 text with quotes, backslashes and control characters escaped.
void appendEscaped(QByteArray& out, const QByteArray& utf8)
{
    // `run` marks the first byte not yet copied, so plain bytes are appended in bulk when an
    // escape or the end is reached. Bytes of 0x80 and above, the UTF-8 multibyte parts, pass
    // through unchanged.
    const char* run = utf8.constData();
    const char* const end = run + utf8.size();
    for (const char* at = run; at != end; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(run, at - run);
        run = at + 1;
        out += '\\';
        switch (byte) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '\b': out += 'b'; break;
        case '\f': out += 'f'; break;
        case '\n': out += 'n'; break;
        case '\r': out += 'r'; break;
        case '\t': out += 't'; break;
        default:
            out += "u00";
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0xf];
        }
    }
    out.append(run, end - run);
}

/// `text` as a JSON string, as QJsonDocument writes it: UTF-8 with quotes, backslashes and control
/// characters escaped, and a surrogate without its pair kept as an escape.
void appendJsonString(QByteArray& out, QStringView text)
{
    out += '"';
    qsizetype start = 0;
    // Only surrogates interrupt the run. A valid high/low pair is stepped over as a unit, so
    // `toUtf8` encodes both halves together as one character.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (!QChar::isSurrogate(unit))
            continue;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        appendEscaped(out, text.sliced(start, i - start).toUtf8());
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hexDigits[(unit >> shift) & 0xf];
        start = i + 1;
    }
    appendEscaped(out, text.sliced(start).toUtf8());
    out += '"';
}
} // namespace

QString QuickNote::ageText(const QDateTime& now) const
{
    // Integer division truncates toward zero. A `now` earlier than `created` gives a negative
    // count, which the overload reports as "now".
    return ageText(created.msecsTo(now) / 1000);
}

QString QuickNote::ageText(qint64 seconds)
{
    // Truncating division: 150 s gives "2m", 7200 s gives "2h", and 90000 s gives "1d".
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
    // QJsonObject keeps its keys sorted by name, which is the order `encodeList` writes them in.
    return QJsonObject{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("text"), text},
        {QStringLiteral("created"), storedSeconds(created)},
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
    // `isDouble` holds for every JSON number, whole numbers included.
    if (!id.isString() || !text.isString() || !created.isDouble())
        return std::nullopt;
    const QString idText = id.toString();
    // Only the bare canonical form; Qt would also take braces.
    const QUuid uuid = QUuid::fromString(idText);
    // The length check rejects braced forms. `fromString` returns the null UUID on failure, so a
    // null result passes only when the text is that UUID's own canonical form.
    if (idText.size() != canonicalUuidLength || (uuid.isNull() && idText != QUuid().toString(QUuid::WithoutBraces)))
        return std::nullopt;
    // Clamping before multiplying by 1000 keeps the product (at most 1e16) well inside qint64,
    // even for absurd stored values.
    const double seconds =
        std::clamp(created.toDouble() + referenceDateOffset, -latestStoredSeconds, latestStoredSeconds);
    QuickNote note;
    note.id = uuid;
    note.text = text.toString();
    // `llround` picks the nearest millisecond, so a stored fraction such as 0.0004 s rounds to 0
    // ms.
    note.created = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)), Qt::UTC);
    return note;
}

QByteArray QuickNote::encodeList(const QList<QuickNote>& notes, const std::atomic<bool>* cancelled)
{
    // Members in the order QJsonObject keeps them: sorted by name.
    constexpr qsizetype membersBytes = 100;
    // Two bytes cover the brackets. Text length is counted in UTF-16 units; this only reserves
    // space, and the output still grows past the estimate if needed.
    qsizetype estimate = 2;
    for (const QuickNote& note : notes)
        estimate += note.text.size() + membersBytes;
    QByteArray out;
    out.reserve(estimate);
    out += '[';
    for (const QuickNote& note : notes) {
        // Checked before each note. Cancelling yields an empty array of bytes, never a truncated
        // list.
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return {};
        // A size above 1 means at least one object follows the '['.
        if (out.size() > 1)
            out += ',';
        out += "{\"created\":";
        appendJsonNumber(out, storedSeconds(note.created));
        out += ",\"id\":\"";
        // Same upper-case, brace-free form that `toJson` writes.
        out += note.id.toByteArray(QUuid::WithoutBraces).toUpper();
        out += "\",\"text\":";
        appendJsonString(out, note.text);
        out += '}';
    }
    out += ']';
    // The estimate is close for most notes; what is left over is handed back.
    out.squeeze();
    return out;
}

std::optional<QList<QuickNote>> QuickNote::decodeList(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A parse error, or a top level that is not an array, fails the whole decode.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<QuickNote> decoded;
    const QJsonArray array = document.array();
    decoded.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto note = fromJson(element);
        // One invalid element discards every element already decoded.
        if (!note)
            return std::nullopt;
        decoded.append(std::move(*note));
    }
    return decoded;
}
