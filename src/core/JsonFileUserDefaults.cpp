#include "core/JsonFileUserDefaults.h"

#include "core/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>

// Each value is stored as {"type": ..., "value": ...}; integers travel as strings so that every
// 64-bit value survives JSON's doubles, data as base64.
namespace {
QJsonObject encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {{"type", "bool"}, {"value", value.toBool()}};
    case QMetaType::Int:
    case QMetaType::LongLong:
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
    const QJsonObject object = json.toObject();
    const QString type = object.value("type").toString();
    const QJsonValue value = object.value("value");
    if (type == u"bool" && value.isBool())
        return QVariant(value.toBool());
    if (type == u"integer" && value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (type == u"double" && value.isDouble())
        return QVariant(value.toDouble());
    if (type == u"double" && value.isString()) {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (type == u"string" && value.isString())
        return QVariant(value.toString());
    if (type == u"data" && value.isString())
        return QVariant(QByteArray::fromBase64(value.toString().toLatin1()));
    return std::nullopt;
}
} // namespace

JsonFileUserDefaults::JsonFileUserDefaults(QString filePath) : m_filePath(std::move(filePath)) { readFile(); }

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
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Quillhaven: cannot read %s; starting with no stored settings, which will not be saved\n",
                     qPrintable(m_filePath));
        m_filePath.clear(); // what could not be read must not be overwritten
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        setAside(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object"));
        return;
    }
    QVariantMap stored;
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (auto value = decode(it.value()))
            stored.insert(it.key(), *value);
        else
            m_undecodable.insert(it.key(), it.value());
    }
    load(stored);
}

void JsonFileUserDefaults::setAside(const QString& reason)
{
    const QString aside = m_filePath + ".corrupt-" + QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss");
    const bool moved = QFile::rename(m_filePath, aside);
    std::fprintf(stderr, "Quillhaven: settings file %s is unreadable (%s); %s\n", qPrintable(m_filePath),
                 qPrintable(reason),
                 moved ? qPrintable("kept as " + aside) : "it could not be moved aside and will not be written");
    if (!moved)
        m_filePath.clear(); // never overwrite what we could not keep
}

void JsonFileUserDefaults::persist(const QVariantMap& stored, const QString& changedKey)
{
    m_undecodable.remove(changedKey);
    if (m_filePath.isEmpty())
        return;
    QJsonObject root = m_undecodable;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        root.insert(it.key(), encode(it.value()));
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // The values stay in memory when the file cannot take them; the next write tries again.
    if (const auto failure = writeFileAtomically(m_filePath, QJsonDocument(root).toJson(QJsonDocument::Indented)))
        std::fprintf(stderr, "Quillhaven: cannot write %s (%s); the file keeps the settings it had\n",
                     qPrintable(m_filePath), qPrintable(*failure));
}
