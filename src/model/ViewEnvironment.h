#pragma once

#include <QString>

#include <functional>

class AccessibilityTrust;
class AutomationBackend;
class FileRevealer;
class IslandModel;
class Pasteboard;
class PointerButtons;
class Scheduler;
class ScreenProvider;
class SettingsModel;
class Workspace;

/// Everything a view may reach, handed to the island's root view and to the settings window's
/// view when they are built: the application builds it over the real services, tests over fakes.
/// Views take what they need from here rather than from the model's insides. None is owned.
struct ViewEnvironment {
    IslandModel& model;
    SettingsModel& settings;
    /// Every delay, timer, frame and "now" of a view.
    Scheduler& scheduler;
    /// The desktop clipboard.
    Pasteboard& pasteboard;
    /// Launching desktop entries and opening URLs.
    Workspace& workspace;
    /// Showing a file or folder in the file manager.
    FileRevealer& revealer;
    /// The displays, with their names.
    ScreenProvider& screens;
    AccessibilityTrust& accessibilityTrust;
    AutomationBackend& automation;
    /// Quits through the application's orderly termination, so its clean-up runs.
    std::function<void()> requestQuit;
    /// The computer's model name, read once at start ("Computer" when the machine names none);
    /// the lock banner's second line.
    QString machineName = QStringLiteral("Computer");
    /// The pointer's buttons as the display server has them, asked when a release may have gone
    /// elsewhere; none: Qt's own idea of them.
    PointerButtons* pointerButtons = nullptr;
};
