#pragma once

#include "core/ReleasableCaches.h"
#include "core/UserDefaults.h"
#include "core/VirtualScheduler.h"
#include "model/IslandModel.h"
#include "model/SettingsModel.h"
#include "model/ViewEnvironment.h"
#include "platform/fake/FakeBluetoothConnectWatcher.h"
#include "platform/fake/FakePowerSource.h"
#include "platform/fake/FakeScreenLockMonitor.h"
#include "platform/fake/FakeScreenProvider.h"
#include "controllers/NoteController.h"
#include "controllers/RandomSource.h"
#include "platform/fake/FakeFileRevealer.h"
#include "platform/fake/FakeFolderWatcher.h"
#include "platform/fake/FakeAccessibilityTrust.h"
#include "platform/fake/FakeAudioOutput.h"
#include "platform/fake/FakeAutomationBackend.h"
#include "platform/fake/FakeBrightness.h"
#include "platform/fake/FakeKeyGrabber.h"
#include "platform/fake/FakeLoginItemService.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSmcTransport.h"
#include "platform/fake/FakeSystemStats.h"
#include "platform/fake/FakeSystemLog.h"
#include "platform/fake/FakeThumbnailer.h"
#include "platform/ScriptQueue.h"
#include "platform/fake/FakeHttpClient.h"
#include "platform/fake/FakeNotificationCenter.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/PosixFileOps.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>

/// One fake for every outside service the island model's controllers are built over, and the
/// `IslandServices` that points at them, every field set. The files of the tray and of note
/// exports are real, in temporary folders.
struct IslandTestServices {
    FakeScreenLockMonitor screenLock;
    FakeBluetoothConnectWatcher bluetooth;
    FakePowerSource powerSource;

    FakeKeyGrabber keyGrabber;
    FakeAccessibilityTrust accessibilityTrust;
    FakeAudioOutput audioOutput;
    FakeBrightness brightness;

    FakeSystemStats systemStats;
    FakeSmcTransport sensors;
    StdRandomSource random;

    FakePasteboard pasteboard;
    /// Home and Documents of note exports.
    QTemporaryDir noteRoot;

    /// The file tray's folder and Desktop, with fakes for its watcher, thumbnails and reveal.
    QTemporaryDir trayRoot;
    PosixFileOps fileOps;
    FakeFolderWatcherFactory trayWatchers;
    FakeThumbnailer thumbnailer;
    FakeFileRevealer revealer;
    FakeSystemLog trayLog;
    /// The open island's caches, of this model alone.
    ReleasableCaches caches;
    /// The display thumbnails are made for: the application's own screen, as the program's would be.
    FakeScreenProvider trayScreens;

    /// Now playing: scripts answered by the test, notifications it posts, no launches or downloads.
    FakeScriptRunner playerRunner;
    ScriptQueue playerScripts{playerRunner};
    FakeNotificationCenter playerNotifications;
    FakeWorkspace workspace;
    FakeHttpClient http;
    QTemporaryDir artworkRoot;

    /// The application's main screen at its device pixel ratio; none without a GUI application.
    static QList<ScreenInfo> applicationScreens()
    {
        const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        const QScreen* primary = gui ? QGuiApplication::primaryScreen() : nullptr;
        if (!primary)
            return {};
        ScreenInfo screen;
        screen.frame = QRectF(primary->geometry());
        screen.scale = primary->devicePixelRatio();
        return {screen};
    }

    IslandServices services()
    {
        IslandServices wired;
        wired.screenLock = &screenLock;
        wired.bluetooth = &bluetooth;
        wired.powerSource = &powerSource;
        wired.keyGrabber = &keyGrabber;
        wired.accessibilityTrust = &accessibilityTrust;
        wired.audioOutput = &audioOutput;
        wired.brightness = &brightness;
        wired.pasteboard = &pasteboard;
        wired.noteFolders = std::make_shared<const NoteFolders>(
            NoteFolders{noteRoot.path(), noteRoot.filePath(QStringLiteral("Documents"))});
        wired.systemStats = &systemStats;
        wired.sensors = &sensors;
        wired.random = &random;
        wired.shelf.trayDir = trayRoot.filePath(QStringLiteral("Quillhaven/FileTray"));
        wired.shelf.desktopDir = trayRoot.filePath(QStringLiteral("Desktop"));
        wired.shelf.fileOps = &fileOps;
        wired.shelf.watcherFactory = trayWatchers.factory();
        wired.caches = &caches;
        wired.shelf.caches = &caches;
        wired.shelf.thumbnailer = &thumbnailer;
        wired.shelf.revealer = &revealer;
        wired.shelf.log = &trayLog;
        trayScreens.setScreens(applicationScreens());
        wired.shelf.screens = &trayScreens;
        wired.scripts = &playerScripts;
        wired.playerNotifications = &playerNotifications;
        wired.workspace = &workspace;
        wired.http = &http;
        wired.artworkDirectory = artworkRoot.path();
        return wired;
    }
};

/// A settings store over an in-memory defaults domain and fake login item and log.
struct TestSettings {
    MemoryUserDefaults defaults;
    FakeLoginItemService loginItems;
    FakeSystemLog log;
    SettingsModel settings{defaults, loginItems, log};
};

/// An island model over in-memory settings, virtual time and fake services, with what its views
/// would be built over.
struct IslandModelFixture : TestSettings {
    VirtualScheduler scheduler;
    IslandTestServices fakes;
    IslandModel model{settings, scheduler, fakes.services()};
    FakeScreenProvider screens;
    FakeAutomationBackend automation;
    int quitRequests = 0;

    /// The views' environment over these fakes; `displays` stands in for the fake screens.
    ViewEnvironment views() { return views(screens); }
    ViewEnvironment views(ScreenProvider& displays)
    {
        return ViewEnvironment{
            model,
            settings,
            scheduler,
            fakes.pasteboard,
            fakes.workspace,
            fakes.revealer,
            displays,
            fakes.accessibilityTrust,
            automation,
            [this] { ++quitRequests; },
        };
    }
};
