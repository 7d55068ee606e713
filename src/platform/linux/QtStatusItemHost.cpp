#include "platform/linux/QtStatusItemHost.h"

#include "platform/linux/StatusNotifierItem.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

/// The item's menu, opened by the item itself.
class ItemMenu {
public:
    explicit ItemMenu(const QList<StatusMenuEntry>& entries)
    {
        for (const StatusMenuEntry& entry : entries) {
            if (entry.kind == StatusMenuEntry::Kind::separator) {
                m_menu.addSeparator();
                continue;
            }
            QAction* action = m_menu.addAction(entry.title);
            action->setShortcut(entry.shortcut);
            action->setEnabled(entry.enabled);
            if (entry.action)
                QObject::connect(action, &QAction::triggered, action, [run = entry.action] { run(); });
        }
    }

    QMenu& menu() { return m_menu; }

    /// Opens the menu at `point`, or where the pointer is when there is no point; an open menu
    /// stays where it is.
    void open(std::optional<QPoint> point)
    {
        if (!m_menu.isVisible())
            m_menu.popup(point.value_or(QCursor::pos()));
    }

private:
    QMenu m_menu;
};

/// An item in a panel that speaks the StatusNotifierItem protocol.
class NotifierStatusItem final : public StatusItem {
public:
    NotifierStatusItem(const QIcon& icon, const QString& name, const QList<StatusMenuEntry>& entries)
        : m_menu(entries), m_item(icon, name, entries, [this](std::optional<QPoint> point) { m_menu.open(point); })
    {
    }

    bool publish() { return m_item.publish(); }
    void setIcon(const QIcon& icon) override { m_item.setIcon(icon); }

private:
    ItemMenu m_menu;
    StatusNotifierItem m_item;
};

/// An item in an XEmbed tray, where a click is on the item under the pointer.
class TrayStatusItem final : public StatusItem {
public:
    TrayStatusItem(const QIcon& icon, const QString& name, const QList<StatusMenuEntry>& entries) : m_menu(entries)
    {
        m_icon.setIcon(icon);
        m_icon.setToolTip(name);
        m_icon.setContextMenu(&m_menu.menu());
        // A secondary click opens the menu through the tray itself; a primary click only reports
        // the activation, and opens the same menu here, where the pointer is.
        QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_menu.menu(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger)
                                 m_menu.open(std::nullopt);
                         });
        m_icon.show();
    }
    ~TrayStatusItem() override { m_icon.hide(); }

    void setIcon(const QIcon& icon) override { m_icon.setIcon(icon); }

private:
    ItemMenu m_menu;
    QSystemTrayIcon m_icon;
};

} // namespace

std::unique_ptr<StatusItem> QtStatusItemHost::create(const QIcon& icon, const QString& name,
                                                     const QList<StatusMenuEntry>& menu)
{
    if (StatusNotifierItem::watcherRuns()) {
        auto item = std::make_unique<NotifierStatusItem>(icon, name, menu);
        if (item->publish())
            return item;
    }
    return std::make_unique<TrayStatusItem>(icon, name, menu);
}
