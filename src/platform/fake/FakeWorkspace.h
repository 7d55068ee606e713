#pragma once

#include "platform/Workspace.h"

#include <QMap>
#include <QStringList>

/// A workspace whose installed applications the test declares; launches and opened addresses
/// are recorded, nothing is started.
class FakeWorkspace : public Workspace {
public:
    void install(const QString& bundleIdentifier, const QString& application)
    {
        m_installed.insert(bundleIdentifier, application);
    }

    std::optional<QString> applicationForBundleIdentifier(const QString& bundleIdentifier) const override
    {
        if (!m_installed.contains(bundleIdentifier))
            return std::nullopt;
        return m_installed.value(bundleIdentifier);
    }
    bool openApplication(const QString& application) override
    {
        launched.append(application);
        return !launchesFail;
    }
    void openUrl(const QUrl& url) override { openedUrls.append(url); }

    QStringList launched;
    QList<QUrl> openedUrls;
    /// Every launch is tried and recorded, and reported as failed.
    bool launchesFail = false;

private:
    QMap<QString, QString> m_installed;
};
