/*
 * Stands in for a system daemon on a bus of its own: the constructor opens a separately named
 * connection and hooks this object under every path, so each method call arrives at handleMessage.
 * There, calls to the Properties interface are answered from a table that setProperty fills, and
 * any other call goes to a Method a test installed with setMethod, keyed by path, interface and
 * member. Every call is counted by member for callCount. The static helpers build nested D-Bus
 * arguments for replies and signals whose exact wire types matter.
 */
#include "support/FakeDBusService.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUuid>

namespace {
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// An empty address means the session bus. The name identifies the connection, so the destructor
// can later disconnect it by that name.
QDBusConnection connectTo(const QString& address, const QString& name)
{
    if (address.isEmpty())
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    return QDBusConnection::connectToBus(address, name);
}
} // namespace

// A fresh UUID per instance keeps two fakes from sharing one named connection. SubPath routes
// calls to any object path below "/" here as well.
FakeDBusService::FakeDBusService(QString serviceName, QString busAddress)
    : m_serviceName(std::move(serviceName)),
      m_connectionName(QStringLiteral("fake-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_connection(connectTo(busAddress, m_connectionName))
{
    m_connection.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
}

FakeDBusService::~FakeDBusService()
{
    // The object is unregistered before the connection is dropped, so no call reaches this object
    // while it is being destroyed.
    m_connection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeDBusService::claimName()
{
    // Fails without asking the bus when the connection never came up, for example when the bus
    // address was wrong.
    return m_connection.isConnected() && m_connection.registerService(m_serviceName);
}

void FakeDBusService::releaseName() { m_connection.unregisterService(m_serviceName); }

void FakeDBusService::setMethod(const QString& path, const QString& interface, const QString& member, Method method)
{
    // This key must be built the same way as the lookup in handleMessage. Installing the same
    // triple again replaces the earlier method.
    m_methods.insert(path + u'|' + interface + u'|' + member, std::move(method));
}

void FakeDBusService::setProperty(const QString& path, const QString& interface, const QString& name,
                                  const QVariant& value, bool announce)
{
    // operator[] creates the path's entry, and that entry is what makes the object known to
    // Properties calls.
    m_properties[path][interface].insert(name, value);
    // The signal carries only the changed value and an empty list of invalidated properties.
    if (announce)
        emitSignal(path, kProperties, QStringLiteral("PropertiesChanged"),
                   {interface, QVariantMap{{name, value}}, QStringList()});
}

// After removal, every Properties call to this path fails with UnknownObject.
void FakeDBusService::removeObject(const QString& path) { m_properties.remove(path); }

QVariantMap FakeDBusService::properties(const QString& path, const QString& interface) const
{
    // An unknown path or interface yields an empty map.
    return m_properties.value(path).value(interface);
}

void FakeDBusService::emitSignal(const QString& path, const QString& interface, const QString& member,
                                 const QVariantList& args)
{
    emitSignalFrom(m_connection, path, interface, member, args);
}

void FakeDBusService::emitSignalFrom(QDBusConnection sender, const QString& path, const QString& interface,
                                     const QString& member, const QVariantList& args)
{
    auto message = QDBusMessage::createSignal(path, interface, member);
    message.setArguments(args);
    sender.send(message);
}

QString FakeDBusService::introspect(const QString&) const { return {}; }

bool FakeDBusService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Counted before any check, so failed calls count too, and calls with the same member on
    // different interfaces share one count.
    m_calls[message.member()] += 1;
    const QString path = message.path();
    const auto args = message.arguments();

    auto reply = [&](const QVariantList& values) {
        auto answer = message.createReply();
        answer.setArguments(values);
        connection.send(answer);
        return true;
    };
    auto fail = [&](const QString& name, const QString& text) {
        connection.send(message.createErrorReply(name, text));
        return true;
    };

    // Rejects every Properties member on an unknown path, Set included.
    if (message.interface() == kProperties && !m_properties.contains(path))
        return fail(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), path);
    // Get carries (interface, property). The value goes back wrapped as a variant, which is how
    // Properties.Get replies.
    if (message.interface() == kProperties && message.member() == QLatin1String("Get") && args.size() == 2) {
        const auto values = m_properties.value(path).value(args[0].toString());
        if (!values.contains(args[1].toString()))
            return fail(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), args[1].toString());
        return reply({QVariant::fromValue(QDBusVariant(values.value(args[1].toString())))});
    }
    if (message.interface() == kProperties && message.member() == QLatin1String("GetAll") && args.size() == 1) {
        if (!m_properties.value(path).contains(args[0].toString()))
            return fail(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), args[0].toString());
        return reply({m_properties.value(path).value(args[0].toString())});
    }

    // Set, and Get or GetAll with the wrong number of arguments, fall through to here, so a test
    // must install them as methods.
    const auto method = m_methods.find(path + u'|' + message.interface() + u'|' + message.member());
    if (method == m_methods.end())
        return fail(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), message.member());
    QString error;
    // When the method sets `error`, the values it returned are dropped and the caller gets a
    // Failed error instead.
    const QVariantList values = (*method)(message, error);
    if (!error.isEmpty())
        return fail(QStringLiteral("org.freedesktop.DBus.Error.Failed"), error);
    return reply(values);
}

QVariant FakeDBusService::stringPathPair(const QString& id, const QString& path)
{
    QDBusArgument argument;
    argument.beginStructure();
    argument << id << QDBusObjectPath(path);
    argument.endStructure();
    return QVariant::fromValue(argument);
}

QVariant FakeDBusService::interfacesArgument(const QMap<QString, QVariantMap>& interfaces)
{
    QDBusArgument argument;
    argument.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QVariantMap>());
    for (auto it = interfaces.begin(); it != interfaces.end(); ++it) {
        argument.beginMapEntry();
        argument << it.key() << it.value();
        argument.endMapEntry();
    }
    argument.endMap();
    return QVariant::fromValue(argument);
}

QVariant FakeDBusService::managedObjectsArgument(const QMap<QString, QMap<QString, QVariantMap>>& objects)
{
    // The nested map type is registered with the D-Bus type system before it is streamed as a map
    // value.
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    QDBusArgument argument;
    argument.beginMap(QMetaType::fromType<QDBusObjectPath>(), QMetaType::fromType<QMap<QString, QVariantMap>>());
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        argument.beginMapEntry();
        argument << QDBusObjectPath(it.key()) << it.value();
        argument.endMapEntry();
    }
    argument.endMap();
    return QVariant::fromValue(argument);
}
