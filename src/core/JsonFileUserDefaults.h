#pragma once

#include "core/UserDefaults.h"

#include <QJsonObject>

/// Stored values in one JSON file that keeps each value's type, rewritten atomically on every write.
/// A file that doesn't parse is moved aside (never overwritten) and the domain starts empty.
class JsonFileUserDefaults : public UserDefaults {
public:
    explicit JsonFileUserDefaults(QString filePath);

    /// `$XDG_CONFIG_HOME/Quillhaven/defaults.json`.
    static QString standardPath();
    QString filePath() const { return m_filePath; }
    std::optional<QByteArray> undecodableEntry(const QString& key) const override;

protected:
    void persist(const QVariantMap& stored, const QString& changedKey) override;

private:
    void readFile();
    void setAside(const QString& reason);

    QString m_filePath;
    // Entries this version cannot decode, written back unchanged until their key is set or removed.
    QJsonObject m_undecodable;
};
