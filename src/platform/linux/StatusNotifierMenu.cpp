/*
 * Serves a fixed list of entries to panels over the dbusmenu interface. Entry n of the list has id
 * n, and id 0 is the root. Each call derives the properties again from `m_entries` through
 * `propertiesOf`, cut down by `only` when the panel names properties. The layout is flat: every
 * entry is a direct child of the root. A reported click queues the entry's action on this object.
 * The streaming operators fix the wire form of each structure, and `registerTypes` registers these
 * types once before any call is marshalled.
 */
#include "platform/linux/StatusNotifierMenu.h"

#include <QDBusMetaType>
#include <QKeySequence>

namespace {

// List types are registered too, because the slots take and return lists of these structures.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierMenuLayout>();
        qDBusRegisterMetaType<StatusNotifierMenuProperties>();
        qDBusRegisterMetaType<QList<StatusNotifierMenuProperties>>();
        qDBusRegisterMetaType<StatusNotifierMenuRemovals>();
        qDBusRegisterMetaType<QList<StatusNotifierMenuRemovals>>();
        qDBusRegisterMetaType<StatusNotifierMenuEvent>();
        qDBusRegisterMetaType<QList<StatusNotifierMenuEvent>>();
        qDBusRegisterMetaType<QList<QStringList>>();
        return true;
    }();
    (void)registered;
}

/// A shortcut as the menu protocol writes it: the names of its keys, modifiers first.
QList<QStringList> shortcutKeys(const QKeySequence& shortcut)
{
    // Makes one name list per key combination, with modifiers always in the order Control, Alt,
    // Shift, Super, whatever the order they were written in. For example, Ctrl+Shift+Q gives
    // [["Control", "Shift", "Q"]].
    QList<QStringList> keys;
    for (int i = 0; i < shortcut.count(); ++i) {
        const QKeyCombination combination = shortcut[i];
        QStringList names;
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (modifiers & Qt::ControlModifier)
            names << QStringLiteral("Control");
        if (modifiers & Qt::AltModifier)
            names << QStringLiteral("Alt");
        if (modifiers & Qt::ShiftModifier)
            names << QStringLiteral("Shift");
        if (modifiers & Qt::MetaModifier)
            names << QStringLiteral("Super");
        // The key is named alone, without modifiers, in the portable (untranslated) form.
        names << QKeySequence(combination.key()).toString(QKeySequence::PortableText);
        keys << names;
    }
    return keys;
}

} // namespace

// Children go out as an array of variants, each wrapping a whole layout, so nesting recurses
// through variant marshalling; this is why the layout type itself must be registered.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierMenuLayout& layout)
{
    argument.beginStructure();
    argument << layout.id << layout.properties;
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const StatusNotifierMenuLayout& child : layout.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierMenuLayout& layout)
{
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    // Children are cleared first so that reading into a layout that is being reused keeps none of
    // its old children.
    layout.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant wrapped;
        argument >> wrapped;
        StatusNotifierMenuLayout child;
        // Each variant arrives as a raw argument and is streamed into a child, which recurses for
        // deeper levels.
        wrapped.variant().value<QDBusArgument>() >> child;
        layout.children << child;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierMenuProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierMenuProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierMenuRemovals& item)
{
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierMenuRemovals& item)
{
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierMenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

StatusNotifierMenu::StatusNotifierMenu(const QList<StatusMenuEntry>& entries, QObject* parent)
    : QObject(parent), m_entries(entries)
{
    registerTypes();
}

QVariantMap StatusNotifierMenu::propertiesOf(int id) const
{
    // "submenu" tells panels that the root has entries under it. Negative and out-of-range ids
    // fall through to the empty map below.
    if (id == 0)
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    if (!has(id))
        return {};
    // Entry n of the list is id n; the root is 0.
    const StatusMenuEntry& entry = m_entries[id - 1];
    if (entry.kind == StatusMenuEntry::Kind::separator)
        return {{QStringLiteral("type"), QStringLiteral("separator")}};
    // The "enabled" key is added only when it is false; panels treat a missing key as enabled.
    QVariantMap properties{{QStringLiteral("label"), entry.title}};
    if (!entry.enabled)
        properties.insert(QStringLiteral("enabled"), false);
    if (!entry.shortcut.isEmpty())
        properties.insert(QStringLiteral("shortcut"), QVariant::fromValue(shortcutKeys(entry.shortcut)));
    return properties;
}

// Names the entry does not have are skipped. An empty list keeps every property.
QVariantMap StatusNotifierMenu::only(const QVariantMap& properties, const QStringList& names)
{
    if (names.isEmpty())
        return properties;
    QVariantMap chosen;
    for (const QString& name : names) {
        if (properties.contains(name))
            chosen.insert(name, properties.value(name));
    }
    return chosen;
}

// Always gives revision 1, since the entries never change. A recursionDepth of 0 lists no
// children; any other value, −1 included, lists every entry. An unknown parentId gets empty
// properties and no children.
uint StatusNotifierMenu::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                   StatusNotifierMenuLayout& layout)
{
    layout = {parentId, only(propertiesOf(parentId), propertyNames), {}};
    // Only the root has entries under it.
    if (parentId == 0 && recursionDepth != 0) {
        for (int id = 1; id <= m_entries.size(); ++id)
            layout.children << StatusNotifierMenuLayout{id, only(propertiesOf(id), propertyNames), {}};
    }
    return 1;
}

// No ids means all of them, the root included. Unknown ids are dropped: with three entries, ids
// {2, 9} give only entry 2.
QList<StatusNotifierMenuProperties> StatusNotifierMenu::GetGroupProperties(const QList<int>& ids,
                                                                           const QStringList& propertyNames)
{
    QList<StatusNotifierMenuProperties> group;
    QList<int> asked = ids;
    if (asked.isEmpty()) {
        for (int id = 0; id <= m_entries.size(); ++id)
            asked << id;
    }
    for (int id : asked) {
        if (has(id))
            group << StatusNotifierMenuProperties{id, only(propertiesOf(id), propertyNames)};
    }
    return group;
}

// An unknown id or name gives an empty variant.
QDBusVariant StatusNotifierMenu::GetProperty(int id, const QString& name)
{
    return QDBusVariant(propertiesOf(id).value(name));
}

// Only clicks count. The root, unknown ids, separators, disabled entries and entries without an
// action are ignored.
void StatusNotifierMenu::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    if (eventId != QStringLiteral("clicked") || id == 0 || !has(id))
        return;
    const StatusMenuEntry& entry = m_entries[id - 1];
    // Run once the panel's call is answered: an action may take the item, and this menu, away.
    if (entry.kind == StatusMenuEntry::Kind::action && entry.enabled && entry.action)
        QMetaObject::invokeMethod(this, entry.action, Qt::QueuedConnection);
}

// Returns the ids the menu does not have. The root passes `has`, reaches `Event`, and is ignored
// there.
QList<int> StatusNotifierMenu::EventGroup(const QList<StatusNotifierMenuEvent>& events)
{
    QList<int> unknown;
    for (const StatusNotifierMenuEvent& event : events) {
        if (has(event.id))
            Event(event.id, event.eventId, event.data, event.timestamp);
        else
            unknown << event.id;
    }
    return unknown;
}

// False tells the panel the menu needs no update before it is shown.
bool StatusNotifierMenu::AboutToShow(int) { return false; }

// No id ever needs an update; only ids the menu lacks are reported, through `idErrors`.
QList<int> StatusNotifierMenu::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    for (int id : ids) {
        if (!has(id))
            idErrors << id;
    }
    return {};
}
