#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

/// The private bus of the running test, set once it has started.
inline QString& testBusAddress()
{
    static QString address;
    return address;
}

/// A message bus of one test's own, standing in for the system bus: the daemons a test fakes
/// (UPower, BlueZ, logind) own their names there without meeting another test's fakes.
class PrivateDBus {
public:
    ~PrivateDBus()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    /// Starts the bus; the address, or empty when it did not start. Only the services described in
    /// `serviceDirectory` can be started on demand; by default none: a name nobody owns must stay
    /// unowned, never start a real daemon.
    QString start(const QString& serviceDirectory = {})
    {
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!m_dir.isValid() || !config.open(QIODevice::WriteOnly))
            return {};
        const QString services = serviceDirectory.isEmpty()
                                     ? QString()
                                     : QStringLiteral("<servicedir>%1</servicedir>").arg(serviceDirectory);
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>%2"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(m_dir.path(), services)
                         .toUtf8());
        config.close();
        m_process.start("dbus-daemon", {"--config-file=" + config.fileName(), "--nofork", "--nopidfile",
                                        "--print-address=1"});
        if (!m_process.waitForStarted(5000))
            return {};
        QByteArray line;
        while (!line.endsWith('\n') && m_process.waitForReadyRead(10000))
            line += m_process.readAllStandardOutput();
        m_address = QString::fromUtf8(line.trimmed());
        return m_address;
    }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_address;
};

/// A fresh client connection to a private bus (the code under test, or a spoofer).
struct BusConnection {
    explicit BusConnection(const QString& address)
        : name(QStringLiteral("client-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
          connection(QDBusConnection::connectToBus(address, name))
    {
    }
    ~BusConnection() { QDBusConnection::disconnectFromBus(name); }
    QString name;
    QDBusConnection connection;
};
