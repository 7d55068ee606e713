/*
 * Turns per-application automation status codes into a PermissionState, folds several states into
 * one, and asks the players for permission on a worker pool. combinedAutomationState queries every
 * target without asking and combines the results. requestAutomation walks
 * requestedAutomationTargets on the pool, discards each answer, and posts the completion back.
 */
#include "model/Permissions.h"

#include "core/MainThread.h"
#include "platform/AutomationBackend.h"
#include "platform/PlayerIdentifiers.h"

namespace {
constexpr int statusGranted = 0;
constexpr int statusNeedsConsent = -1744;
constexpr int statusNotPermitted = -1743;

/// Asks the players, one request after another; a request still waiting on a player at the end is
/// abandoned.
QThreadPool* permissionAsker()
{
    // A function-local static, built on the first call and reused afterwards, so every
    // requestAutomation call queues on this same pool.
    static QThreadPool* pool = makeWorkerPool(1);
    return pool;
}
} // namespace

namespace Permissions {

const QStringList automationTargets{PlayerIdentifiers::musicBundle, PlayerIdentifiers::spotifyBundle,
                                    QStringLiteral("com.apple.systemevents"), QStringLiteral("com.apple.Notes")};
const QStringList requestedAutomationTargets{PlayerIdentifiers::musicBundle, PlayerIdentifiers::spotifyBundle};

PermissionState stateFromStatus(int status)
{
    switch (status) {
    case statusGranted:
        return PermissionState::granted;
    case statusNeedsConsent:
        return PermissionState::notDetermined;
    case statusNotPermitted:
        return PermissionState::denied;
    default:
        return PermissionState::unknown;
    }
}

PermissionState combine(const QList<PermissionState>& states)
{
    // The order of this list sets the priority. {granted, notDetermined, denied} gives denied,
    // {notDetermined, granted} gives granted, and an empty list or one holding only unknown gives
    // unknown.
    for (PermissionState winner : {PermissionState::denied, PermissionState::granted, PermissionState::notDetermined}) {
        if (states.contains(winner))
            return winner;
    }
    return PermissionState::unknown;
}

PermissionState automationState(AutomationBackend& backend, const QString& bundleID, bool ask)
{
    // An empty identifier never reaches the backend.
    if (bundleID.isEmpty())
        return PermissionState::unknown;
    return stateFromStatus(backend.status(bundleID, ask));
}

PermissionState combinedAutomationState(AutomationBackend& backend)
{
    QList<PermissionState> states;
    for (const QString& target : automationTargets)
        states << automationState(backend, target, false);
    return combine(states);
}

void requestAutomation(AutomationBackend& backend, std::function<void()> completion)
{
    runInBackground<bool>(
        QCoreApplication::instance(),
        [&backend] {
            // The answers are dropped because the asking is what matters here; the returned true
            // only carries control to the completion.
            for (const QString& target : requestedAutomationTargets)
                automationState(backend, target, true);
            return true;
        },
        [completion = std::move(completion)](bool) {
            // An empty function is allowed and is skipped.
            if (completion)
                completion();
        },
        permissionAsker());
}

} // namespace Permissions
