#pragma once

#include "controllers/ShelfServices.h"

#include <QString>

#include <memory>

class AccessibilityTrust;
class AudioOutput;
class BluetoothConnectWatcher;
class Brightness;
class HttpClient;
class KeyGrabber;
class NotificationCenter;
class Pasteboard;
class PowerSource;
class ReleasableCaches;
class RandomSource;
class ScreenLockMonitor;
class ScriptQueue;
class SmcTransport;
class SystemStats;
class Workspace;
struct NoteFolders;

/// The outside services the island's feature controllers are built over, one pointer each, none
/// owned: the composition root (`LinuxServices`) builds the real ones once, tests hand in fakes
/// (tests/support/IslandTestServices.h). Every field must be set; the model stops the program at
/// construction, naming the field, when one is not.
struct IslandServices {
    /// Screen lock and unlock, shared with the panel; Bluetooth connects; the power sources.
    ScreenLockMonitor* screenLock = nullptr;
    BluetoothConnectWatcher* bluetooth = nullptr;
    PowerSource* powerSource = nullptr;
    /// Media keys: the system-wide key grabs (the quick-note shortcut's too), the trust they need,
    /// and the volume and brightness back-ends.
    KeyGrabber* keyGrabber = nullptr;
    AccessibilityTrust* accessibilityTrust = nullptr;
    AudioOutput* audioOutput = nullptr;
    Brightness* brightness = nullptr;
    /// The machine's counters and sensors for the system monitor, and its placeholder's dice.
    SystemStats* systemStats = nullptr;
    SmcTransport* sensors = nullptr;
    RandomSource* random = nullptr;
    /// The desktop clipboard the clipboard history polls and writes.
    Pasteboard* pasteboard = nullptr;
    /// Home and Documents for note exports.
    std::shared_ptr<const NoteFolders> noteFolders;
    /// The file tray's folders and file services.
    ShelfServices shelf;
    /// What the open island keeps and the closed island lets go of: the model tells it when the
    /// island closes and has it release a short time after (the tray's previews join it too).
    ReleasableCaches* caches = nullptr;
    /// The one serial script queue: the player scripts of now playing and the notes export's Notes
    /// script. With the player notifications, launching a player and the artwork downloads of now
    /// playing.
    ScriptQueue* scripts = nullptr;
    NotificationCenter* playerNotifications = nullptr;
    Workspace* workspace = nullptr;
    HttpClient* http = nullptr;
    /// A private directory for the artwork file Music writes; empty when there is none (no artwork
    /// file then).
    QString artworkDirectory;

    /// Stops the program with a message naming the first service left unset (the shelf's
    /// included). A missing service is a programming error, never a reason to reach for a real one.
    void requireComplete() const;
};
