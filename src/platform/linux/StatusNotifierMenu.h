#pragma once

#include "platform/StatusItemHost.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QVariantMap>

/// One entry of a menu in the form panels read it: its id, its properties and, for the root, the
/// entries under it (each wrapped in a variant).
struct StatusNotifierMenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<StatusNotifierMenuLayout> children;
};

/// The properties of one entry, as a panel asks for a group of them.
struct StatusNotifierMenuProperties {
    int id = 0;
    QVariantMap properties;
};

/// The properties removed from one entry.
struct StatusNotifierMenuRemovals {
    int id = 0;
    QStringList names;
};

/// One event a panel reports in a group.
struct StatusNotifierMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

Q_DECLARE_METATYPE(StatusNotifierMenuLayout)
Q_DECLARE_METATYPE(StatusNotifierMenuProperties)
Q_DECLARE_METATYPE(StatusNotifierMenuRemovals)
Q_DECLARE_METATYPE(StatusNotifierMenuEvent)

/// A tray item's menu as panels draw it themselves (the `com.canonical.dbusmenu` interface the
/// StatusNotifierItem protocol points to): the entries never change, so the layout has one
/// revision; a click a panel reports runs the entry's action. Main thread only.
class StatusNotifierMenu : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    explicit StatusNotifierMenu(const QList<StatusMenuEntry>& entries, QObject* parent = nullptr);

    /// Where the menu is put on the item's connection.
    static QString path() { return QStringLiteral("/MenuBar"); }

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    /// The properties of entry `id` (0 is the root), or none for an id the menu does not have.
    QVariantMap propertiesOf(int id) const;

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   StatusNotifierMenuLayout& layout);
    QList<StatusNotifierMenuProperties> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<StatusNotifierMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const QList<StatusNotifierMenuProperties>& updated,
                                const QList<StatusNotifierMenuRemovals>& removed);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    /// Only the properties asked for; all of them when none are named.
    static QVariantMap only(const QVariantMap& properties, const QStringList& names);
    bool has(int id) const { return id >= 0 && id <= m_entries.size(); }

    QList<StatusMenuEntry> m_entries;
};

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierMenuLayout& layout);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierMenuLayout& layout);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierMenuProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierMenuProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierMenuRemovals& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierMenuRemovals& item);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierMenuEvent& event);
