#pragma once

#include "platform/StatusItemHost.h"

#include <QString>

#include <functional>
#include <memory>

/// A status area that keeps the installed items' contents for tests to inspect and click.
class FakeStatusItemHost final : public StatusItemHost {
public:
    explicit FakeStatusItemHost(std::function<void(const QString&)> log = {}) : m_log(std::move(log)) {}

    std::unique_ptr<StatusItem> create(const QIcon& icon, const QString& name,
                                       const QList<StatusMenuEntry>& menu) override
    {
        ++createCount;
        lastIcon = icon;
        lastName = name;
        lastMenu = menu;
        if (m_log)
            m_log("statusItem.create");
        return std::make_unique<Item>(this);
    }

    int liveItems() const { return m_live; }

    /// Picks the menu entry titled `title` of the last item, as the user would.
    bool trigger(const QString& title) const
    {
        for (const StatusMenuEntry& entry : lastMenu) {
            if (entry.kind == StatusMenuEntry::Kind::action && entry.title == title && entry.enabled && entry.action) {
                entry.action();
                return true;
            }
        }
        return false;
    }

    int createCount = 0;
    int removeCount = 0;
    /// The icon the last item shows now.
    QIcon lastIcon;
    QString lastName;
    QList<StatusMenuEntry> lastMenu;

private:
    struct Item final : StatusItem {
        explicit Item(FakeStatusItemHost* owner) : host(owner) { ++host->m_live; }
        void setIcon(const QIcon& icon) override { host->lastIcon = icon; }
        ~Item() override
        {
            --host->m_live;
            ++host->removeCount;
            if (host->m_log)
                host->m_log("statusItem.remove");
        }
        FakeStatusItemHost* host;
    };

    std::function<void(const QString&)> m_log;
    int m_live = 0;
};
