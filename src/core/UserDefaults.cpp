/*
 * Reads go through object(), which prefers a stored value over a registered default, and convert
 * by the variant's type id, falling back to false, 0, 0.0 or nothing for other types. Every write
 * or removal changes the stored map first and then hands the whole map to persist, or to
 * persistTogether for grouped changes. Failed and recovered writes move writeFailure and the
 * once-per-spell notice flag, and stopReporting freezes both.
 */
#include "core/UserDefaults.h"

#include <cmath>
#include <limits>

namespace {
// Trimmed and lower-cased first, so " Yes " and "TRUE" read true; text that parses as a number
// reads true unless it is zero ("0.0" false, "2" true); any other text gives nothing, which
// boolForKey turns into false.
std::optional<bool> boolFromString(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"yes" || t == u"true")
        return true;
    if (t == u"no" || t == u"false")
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (ok)
        return number != 0;
    return std::nullopt;
}

// Truncates toward zero (2.9 gives 2, -2.9 gives -2); not-a-number and infinities give 0, and
// values at or past either end of the qint64 range give that end instead of going through the
// cast.
qint64 saturatingInteger(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}
} // namespace

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::object(const QString& key) const
{
    const auto stored = m_stored.constFind(key);
    if (stored != m_stored.constEnd())
        return *stored;
    return m_registered.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString:
        return boolFromString(value.toString()).value_or(false);
    default:
        return false;
    }
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong();
    case QMetaType::Double:
        return saturatingInteger(value.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? saturatingInteger(number) : 0;
    }
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::LongLong:
    case QMetaType::Int:
        return static_cast<double>(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? number : 0.0;
    }
    default:
        return 0.0;
    }
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits let the text read back as the same double, so 0.1 becomes
        // "0.10000000000000001"; a bool or any other type gives nothing.
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return std::nullopt;
}

void UserDefaults::remove(const QString& key)
{
    m_stored.remove(key);
    persist(m_stored, key);
}

void UserDefaults::storeTogether(const QVariantMap& values, const QStringList& removedKeys)
{
    // A removed key that also appears in values keeps its new value and is listed only once; when
    // nothing changes, nothing is persisted.
    QStringList changed = values.keys();
    for (auto it = values.begin(); it != values.end(); ++it)
        m_stored.insert(it.key(), it.value());
    for (const QString& key : removedKeys) {
        if (!values.contains(key)) {
            m_stored.remove(key);
            changed.append(key);
        }
    }
    if (!changed.isEmpty())
        persistTogether(m_stored, changed);
}

void UserDefaults::persistTogether(const QVariantMap& stored, const QStringList& changedKeys)
{
    for (const QString& key : changedKeys)
        persist(stored, key);
}

void UserDefaults::store(const QString& key, const QVariant& value)
{
    m_stored.insert(key, value);
    persist(m_stored, key);
}

std::optional<QString> UserDefaults::takeFailureNotice()
{
    // Gives the text only while a failure is current and it has not been taken in this spell.
    if (!writeFailure() || m_failureTold)
        return std::nullopt;
    m_failureTold = true;
    return writeFailure();
}

void UserDefaults::reportWriteFailure(const QString& text)
{
    if (m_reportsStopped)
        return;
    // No current failure means this failure starts a new spell, so the notice can be taken again;
    // the text is assigned every time so listeners hear each failure.
    if (!writeFailure())
        m_failureTold = false;
    writeFailure = text;
}

void UserDefaults::reportWriteRecovered()
{
    // Clears only while a failure is current, so a run of successful writes publishes none once
    // rather than after each write.
    if (writeFailure() && !m_reportsStopped)
        writeFailure = std::nullopt;
}

void MemoryUserDefaults::preset(const QString& key, const QVariant& value)
{
    // Rebuilds the stored map with the new entry and loads it, which skips persist, so the write
    // counts stay as they were.
    QVariantMap stored;
    for (const QString& k : storedKeys())
        stored.insert(k, object(k));
    stored.insert(key, value);
    load(stored);
}

void MemoryUserDefaults::persist(const QVariantMap&, const QString& changedKey)
{
    ++m_writes[changedKey];
    ++m_total;
}
