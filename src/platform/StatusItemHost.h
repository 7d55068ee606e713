#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

/// One line of a status item's menu.
struct StatusMenuEntry {
    enum class Kind { action, separator };
    Kind kind = Kind::action;
    QString title;
    QKeySequence shortcut;
    bool enabled = true;
    /// Runs when the user picks the entry; empty for entries that do nothing.
    std::function<void()> action;

    static StatusMenuEntry separator() { return {Kind::separator, {}, {}, false, {}}; }
};

/// An installed status item; releasing it removes it from the system's status area.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    /// Shows `icon` in place of the item's picture; the item and its menu stay.
    virtual void setIcon(const QIcon& icon) = 0;
};

/// The system's status area (the tray).
class StatusItemHost {
public:
    virtual ~StatusItemHost() = default;

    /// Installs a new item with `icon`, the accessible name `name` and `menu`, which a primary
    /// and a secondary click on the item both open.
    virtual std::unique_ptr<StatusItem> create(const QIcon& icon, const QString& name,
                                               const QList<StatusMenuEntry>& menu) = 0;
};
