#include "platform/linux/QtStatusItemHost.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

class TrayStatusItem final : public StatusItem {
public:
    TrayStatusItem(const QIcon& icon, const QString& name, const QList<StatusMenuEntry>& entries)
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
        m_icon.setIcon(icon);
        m_icon.setToolTip(name);
        m_icon.setContextMenu(&m_menu);
        // A secondary click opens the menu through the tray itself; a primary click only reports
        // the activation, and opens the same menu here, where the pointer is.
        QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_menu, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger && !m_menu.isVisible())
                m_menu.popup(QCursor::pos());
        });
        m_icon.show();
    }
    ~TrayStatusItem() override { m_icon.hide(); }

private:
    QMenu m_menu;
    QSystemTrayIcon m_icon;
};

} // namespace

std::unique_ptr<StatusItem> QtStatusItemHost::create(const QIcon& icon, const QString& name,
                                                     const QList<StatusMenuEntry>& menu)
{
    return std::make_unique<TrayStatusItem>(icon, name, menu);
}
