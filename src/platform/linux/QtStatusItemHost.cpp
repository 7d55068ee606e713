#include "platform/linux/QtStatusItemHost.h"

#include <QAction>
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
