#pragma once

#include "controllers/ShelfController.h"
#include "core/JsonFileUserDefaults.h"
#include "core/VirtualScheduler.h"
#include "model/IslandModel.h"
#include "model/SettingsModel.h"
#include "model/ViewEnvironment.h"
#include "platform/fake/FakeAutomationBackend.h"
#include "platform/fake/FakeColorSchemeSource.h"
#include "platform/fake/FakeLoginItemService.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/FakeSystemLog.h"
#include "settings/SettingsView.h"
#include "support/IslandTestServices.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

/// The settings file in a temporary folder, counting how often each key is written.
class CountingDefaults : public JsonFileUserDefaults {
public:
    using JsonFileUserDefaults::JsonFileUserDefaults;

    int writes(const QString& key) const { return m_writes.value(key); }
    int totalWrites() const { return m_total; }

protected:
    void persist(const QVariantMap& stored, const QString& changedKey) override
    {
        ++m_writes[changedKey];
        ++m_total;
        JsonFileUserDefaults::persist(stored, changedKey);
    }

private:
    QHash<QString, int> m_writes;
    int m_total = 0;
};

/// The settings window's view over the real settings store (kept in a temporary file), a real
/// island model over fakes, virtual time, fake displays and a fake colour scheme. The services
/// the view reaches can be swapped before `make` (a real login item, a real revealer, …).
struct SettingsViewFixture {
    QTemporaryDir folder;
    CountingDefaults defaults{folder.filePath(QStringLiteral("Quillhaven/defaults.json"))};
    FakeLoginItemService fakeLoginItems;
    LoginItemService* loginItems = &fakeLoginItems;
    FakeSystemLog log;
    std::unique_ptr<SettingsModel> store;
    VirtualScheduler scheduler;
    IslandTestServices fakes;
    std::unique_ptr<IslandModel> model;
    FakeScreenProvider screens;
    FakeAutomationBackend automation{0};
    FakeColorSchemeSource scheme;
    FileRevealer* revealer = &fakes.revealer;
    /// Changes the island's services before the model is built (a real pasteboard, say).
    std::function<void(IslandServices&)> customiseServices;
    ColorSchemeSource* colorScheme = &scheme;
    std::unique_ptr<SettingsView> view;

    SettingsViewFixture() { AnimationSwitch::setAnimationsDisabled(true); }
    ~SettingsViewFixture()
    {
        view.reset();
        model.reset();
        AnimationSwitch::setAnimationsDisabled(false);
    }

    /// The store alone, made over the current login-item service.
    SettingsModel& settings()
    {
        if (!store)
            store = std::make_unique<SettingsModel>(defaults, *loginItems, log);
        return *store;
    }

    ViewEnvironment environment()
    {
        if (!model) {
            IslandServices services = fakes.services();
            if (customiseServices)
                customiseServices(services);
            model = std::make_unique<IslandModel>(settings(), scheduler, services);
        }
        return ViewEnvironment{*model,  settings(), scheduler, fakes.pasteboard, fakes.workspace, *revealer,
                               screens, fakes.accessibilityTrust, automation, [] {}};
    }

    /// `count` files in the tray folder, read by the tray (the island model is made first).
    QString fillTray(int count)
    {
        environment();
        const QString tray = model->shelf().trayPath();
        for (int i = 0; i < count; ++i) {
            QFile file(tray + QStringLiteral("/file%1.txt").arg(i, 2, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write("kept") != 4)
                qWarning("could not write a tray file");
        }
        model->shelf().reload();
        return tray;
    }

    /// The view, shown on `section`.
    SettingsView& make(SettingsSection section = SettingsSection::general)
    {
        view = std::make_unique<SettingsView>(environment(), *colorScheme);
        view->setSection(section);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qWarning("the settings view was not exposed");
        return *view;
    }

    template <typename T>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }
};
