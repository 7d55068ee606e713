#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

/// A stand-in for a system daemon on a private bus: it owns a well-known name on a connection
/// of its own, answers `org.freedesktop.DBus.Properties` from a property table, answers the
/// methods a test installs, and emits signals (also `PropertiesChanged` when a property is set).
class FakeDBusService : public QDBusVirtualObject {
    Q_OBJECT
public:
    /// Answers a method call: return the reply's arguments, or set `error` to fail it.
    using Method = std::function<QVariantList(const QDBusMessage& call, QString& error)>;

    /// `address` names the bus (tests pass the private session bus standing in for the system bus).
    explicit FakeDBusService(QString serviceName, QString busAddress = {});
    ~FakeDBusService() override;

    /// Takes the well-known name; false when the bus refused.
    bool claimName();
    void releaseName();
    QDBusConnection connection() const { return m_connection; }
    QString uniqueName() const { return m_connection.baseService(); }

    void setMethod(const QString& path, const QString& interface, const QString& member, Method method);
    void setProperty(const QString& path, const QString& interface, const QString& name, const QVariant& value,
                     bool announce = true);
    void removeObject(const QString& path);
    QVariantMap properties(const QString& path, const QString& interface) const;

    /// Emits a signal from this service's connection.
    void emitSignal(const QString& path, const QString& interface, const QString& member, const QVariantList& args);
    /// Emits a signal from another connection on the same bus: a spoofer that does not own the name.
    static void emitSignalFrom(QDBusConnection sender, const QString& path, const QString& interface,
                               const QString& member, const QVariantList& args);

    int callCount(const QString& member) const { return m_calls.value(member); }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    /// `(so)` as logind returns it for a session or user pair.
    static QVariant stringPathPair(const QString& id, const QString& path);
    /// `a{sv}` values map built as a D-Bus dictionary argument (keeps types exact).
    static QVariant interfacesArgument(const QMap<QString, QVariantMap>& interfaces);
    /// `a{oa{sa{sv}}}` as an object manager's GetManagedObjects returns it.
    static QVariant managedObjectsArgument(const QMap<QString, QMap<QString, QVariantMap>>& objects);

private:
    QString m_serviceName;
    QString m_connectionName;
    QDBusConnection m_connection;
    QHash<QString, QHash<QString, QVariantMap>> m_properties; // path -> interface -> values
    QHash<QString, Method> m_methods;                          // "path|interface|member"
    QHash<QString, int> m_calls;
};
