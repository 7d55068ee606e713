#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

/// The signals one slot receives from the bus: connected when made, disconnected with exactly the
/// same arguments when destroyed or replaced, so a watcher never undoes a match by hand.
class DBusSignalMatch {
public:
    /// Which signals: empty fields match any; `arguments` match the first string arguments in order.
    struct Signal {
        QString service;
        QString path;
        QString interface;
        QString name;
        QStringList arguments = {};
    };

    DBusSignalMatch() = default;
    /// `slot` is a `SLOT(…)` text, as `QDBusConnection::connect` takes it.
    DBusSignalMatch(const QDBusConnection& connection, Signal signal, QObject* receiver, const char* slot);
    ~DBusSignalMatch();

    DBusSignalMatch(DBusSignalMatch&& other) noexcept;
    DBusSignalMatch& operator=(DBusSignalMatch&& other) noexcept;

    /// Undoes the match held now, then makes this one.
    void connect(const QDBusConnection& connection, Signal signal, QObject* receiver, const char* slot);
    /// Undoes the match held now, if any.
    void reset();
    /// True while a match holds: the bus accepted it and it was not undone yet.
    bool isConnected() const { return m_match != nullptr; }

private:
    struct Match {
        QDBusConnection connection;
        Signal signal;
        QObject* receiver;
        const char* slot;
    };
    std::unique_ptr<Match> m_match;
};
