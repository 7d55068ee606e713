#pragma once

#include <QObject>

/// Keeps the program to one running copy in the user's session. A launch while a copy runs hands
/// over to that copy (re-opening an application shows its settings window) and leaves.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        /// This process is the running copy until it ends, however it ends.
        claimed,
        /// Another copy runs; it has been asked to show its settings window where it can be
        /// reached, and this process should leave.
        heldElsewhere,
        /// No claim could be made where one is possible (what stands where the lock belongs is
        /// no lock file, or its folder cannot be written): another copy may run over the same
        /// settings unseen, so this process should leave without writing them. Why has been said.
        refused,
    };

    using QObject::QObject;

    /// Called once, before any window or tray item exists.
    virtual Claim claim() = 0;

signals:
    /// A later launch asked this running copy to show its settings window.
    void showSettingsRequested();
};
