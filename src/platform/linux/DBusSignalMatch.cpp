/*
 * Owns at most one Qt D-Bus signal connection, together with the exact arguments that made it, so
 * that `reset` can undo it with the same ones. `connect` first undoes any held match and keeps the
 * new one only when Qt accepted it. A move hands the match over, so only one object ever undoes
 * it.
 */
#include "platform/linux/DBusSignalMatch.h"

#include <utility>

DBusSignalMatch::DBusSignalMatch(const QDBusConnection& connection, Signal signal, QObject* receiver,
                                 const char* slot)
{
    connect(connection, std::move(signal), receiver, slot);
}

void DBusSignalMatch::connect(const QDBusConnection& connection, Signal signal, QObject* receiver, const char* slot)
{
    reset();
    auto match = std::make_unique<Match>(Match{connection, std::move(signal), receiver, slot});
    const Signal& s = match->signal;
    // Qt refuses a second identical match; only an accepted one may be undone, or undoing it
    // would remove the one that holds.
    if (match->connection.connect(s.service, s.path, s.interface, s.name, s.arguments, QString(), receiver, slot))
        m_match = std::move(match);
}

DBusSignalMatch::~DBusSignalMatch() { reset(); }

DBusSignalMatch::DBusSignalMatch(DBusSignalMatch&& other) noexcept = default;

DBusSignalMatch& DBusSignalMatch::operator=(DBusSignalMatch&& other) noexcept
{
    // A self-move must not reset, or it would drop the very match being moved.
    if (this != &other) {
        reset();
        m_match = std::move(other.m_match);
    }
    return *this;
}

void DBusSignalMatch::reset()
{
    // The match is taken out of `m_match` first, so this object holds none from here on; the
    // record is freed at the end of the block.
    if (const std::unique_ptr<Match> match = std::move(m_match)) {
        const Signal& s = match->signal;
        match->connection.disconnect(s.service, s.path, s.interface, s.name, s.arguments, QString(), match->receiver,
                                     match->slot);
    }
}
