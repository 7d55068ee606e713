#pragma once

#include "support/PrivateDBus.h"

#include <QDBusConnection>

#include <type_traits>
#include <utility>

/// The message bus of one test program, standing in for the system bus (and for the session bus
/// where a watcher reads both): the fake daemons own their names there without meeting another
/// test's fakes, and the code under test reaches them only there.
class StandInBus {
public:
    /// Starts the bus; once, from `initTestCase`. False when dbus-daemon did not start.
    [[nodiscard]] bool start()
    {
        testBusAddress() = m_bus.start();
        return !testBusAddress().isEmpty();
    }

private:
    PrivateDBus m_bus;
};

/// A watcher of a system daemon and a fake of that daemon, meeting on the stand-in bus as this
/// program and the daemon meet on the system bus. The daemon is made first, so a test can let it
/// claim its name before the watcher starts; the watcher gets a client connection of its own, and
/// a second one when it also reads the session bus.
template <typename Daemon, typename Watcher>
struct DaemonFixture {
    template <typename... DaemonArguments>
    explicit DaemonFixture(DaemonArguments&&... arguments) : daemon(std::forward<DaemonArguments>(arguments)...)
    {
    }

    Daemon daemon;
    BusConnection system{testBusAddress()};
    BusConnection session{testBusAddress()};
    Watcher watcher = makeWatcher(system.connection, session.connection);

private:
    static Watcher makeWatcher(const QDBusConnection& systemBus, const QDBusConnection& sessionBus)
    {
        if constexpr (std::is_constructible_v<Watcher, QDBusConnection, QDBusConnection>)
            return Watcher(systemBus, sessionBus);
        else
            return Watcher(systemBus);
    }
};
