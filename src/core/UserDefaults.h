#pragma once

#include "core/Published.h"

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
    /// Stores `values` (each as its typed setter would) and removes `removedKeys` in one write: a
    /// file takes all of these changes or none of them.
    void storeTogether(const QVariantMap& values, const QStringList& removedKeys);

    bool hasStoredValue(const QString& key) const { return m_stored.contains(key); }
    /// A stored entry under `key` that this version cannot decode (a type it does not know, a
    /// value of the wrong shape), as the stored text; it is replaced by the next write of `key`.
    virtual std::optional<QByteArray> undecodableEntry(const QString& key) const
    {
        Q_UNUSED(key);
        return std::nullopt;
    }
    QStringList storedKeys() const { return m_stored.keys(); }

    /// Why what is stored here is not all on disk, as a short text for the user ("Can't save: the
    /// disk is full"); none while every value is written. Assigned at every failed write, so a view
    /// hears each one, and once with none when a write succeeds again.
    Published<std::optional<QString>> writeFailure;
    /// The failure's text for the one view that tells the user, once per spell of failures: the
    /// first call while writes fail gives it, later calls nothing until writes have succeeded and
    /// failed again.
    std::optional<QString> takeFailureNotice();
    /// Writes now what failed writes left pending (the program is quitting).
    virtual void flushPendingWrites() {}
    /// From now on `writeFailure` changes no more, whatever writes do: the program is ending
    /// without its windows, and nothing that listens may be reached.
    void stopReporting() { m_reportsStopped = true; }

protected:
    /// Persists the whole stored map after every write or removal of `changedKey`.
    virtual void persist(const QVariantMap& stored, const QString& changedKey) = 0;
    /// Persists the whole stored map once after every key of `changedKeys` was written or
    /// removed together; by default once per key.
    virtual void persistTogether(const QVariantMap& stored, const QStringList& changedKeys);
    /// Replaces the stored values without persisting (used when loading).
    void load(QVariantMap stored) { m_stored = std::move(stored); }
    const QVariantMap& storedValues() const { return m_stored; }

    /// A write failed with `text` for the user; the first after a success starts a new spell.
    void reportWriteFailure(const QString& text);
    /// A write succeeded after failures: the spell is over.
    void reportWriteRecovered();

private:
    void store(const QString& key, const QVariant& value);

    QVariantMap m_registered;
    QVariantMap m_stored;
    bool m_failureTold = false;
    bool m_reportsStopped = false;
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
