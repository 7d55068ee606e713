#pragma once

#include "core/ObserverList.h"
#include "core/Subscription.h"

#include <QObject>

#include <functional>

/// The lock state of the user's session, shared by everyone who reacts to the screen locking and
/// unlocking (the panel hides, the island shows a banner).
///
/// Watching starts with the first observer and stops when the last observer's handle is released.
class ScreenLockMonitor : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit ScreenLockMonitor(QObject* parent = nullptr);
    ~ScreenLockMonitor() override;

    /// Calls `onLock` each time the session locks and `onUnlock` each time it unlocks, on the main
    /// thread, until the returned handle is released. Either handler may be empty. The handle may
    /// outlive the monitor.
    [[nodiscard]] Subscription observe(Handler onLock, Handler onUnlock);

    int observerCount() const;

protected:
    /// Begins listening to the session; called when the first observer arrives.
    virtual void startWatching() = 0;
    /// Stops listening; called when the last observer leaves.
    virtual void stopWatching() = 0;

    /// Implementations report each lock and unlock here; every observer is told.
    void reportLocked();
    void reportUnlocked();

private:
    struct Observer {
        Handler onLock;
        Handler onUnlock;
    };

    void tell(Handler Observer::*which);

    ObserverList<Observer> m_observers{[this] { startWatching(); }, [this] { stopWatching(); }};
};
