#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

/// The program's defaults domain: registered defaults, which are never written, under stored
/// typed values (bool, 64-bit integer, double, string, data).
///
/// Typed reads convert a stored value of another type where it can be converted; otherwise a
/// bool reads false, an integer 0, a double 0.0, and a string or data read gives nothing.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    void registerDefaults(const QVariantMap& defaults);

    /// The stored value, else the registered default, else an invalid variant.
    QVariant object(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<QByteArray> dataForKey(const QString& key) const;

    void setBool(const QString& key, bool value) { store(key, value); }
    void setInteger(const QString& key, qint64 value) { store(key, value); }
    void setDouble(const QString& key, double value) { store(key, value); }
    void setString(const QString& key, const QString& value) { store(key, value); }
    void setData(const QString& key, const QByteArray& value) { store(key, value); }
    void remove(const QString& key);

    bool hasStoredValue(const QString& key) const { return m_stored.contains(key); }
    /// A stored entry under `key` that this version cannot decode (a type it does not know, a
    /// value of the wrong shape), as the stored text; it is replaced by the next write of `key`.
    virtual std::optional<QByteArray> undecodableEntry(const QString& key) const
    {
        Q_UNUSED(key);
        return std::nullopt;
    }
    QStringList storedKeys() const { return m_stored.keys(); }

protected:
    /// Persists the whole stored map after every write or removal of `changedKey`.
    virtual void persist(const QVariantMap& stored, const QString& changedKey) = 0;
    /// Replaces the stored values without persisting (used when loading).
    void load(QVariantMap stored) { m_stored = std::move(stored); }

private:
    void store(const QString& key, const QVariant& value);

    QVariantMap m_registered;
    QVariantMap m_stored;
};

/// Keeps values in memory only; counts writes so tests can see every assignment persisted.
class MemoryUserDefaults : public UserDefaults {
public:
    int writeCount(const QString& key) const { return m_writes.value(key); }
    int totalWrites() const { return m_total; }
    /// Stores a value of any type, bypassing the typed setters (for wrong-type fixtures).
    void preset(const QString& key, const QVariant& value);

protected:
    void persist(const QVariantMap& stored, const QString& changedKey) override;

private:
    QHash<QString, int> m_writes;
    int m_total = 0;
};
