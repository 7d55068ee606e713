#pragma once

#include <QList>
#include <QString>

#include <functional>

class AutomationBackend;

/// Whether the program may control another application.
enum class PermissionState { granted, denied, notDetermined, unknown };

namespace Permissions {

/// The applications the program scripts, in the order they are always asked.
extern const QStringList automationTargets;
/// The ones the first launch asks for, in order.
extern const QStringList requestedAutomationTargets;

/// 0 allowed, -1744 not asked yet, -1743 refused; anything else cannot be told.
PermissionState stateFromStatus(int status);

/// A refusal anywhere wins, then a grant, then "not asked yet"; with none of those, unknown.
PermissionState combine(const QList<PermissionState>& states);

/// The permission for one application; with `ask`, the user may be asked first (blocks meanwhile).
PermissionState automationState(AutomationBackend& backend, const QString& bundleID, bool ask);

/// All four applications, always all of them and in order, never asking.
PermissionState combinedAutomationState(AutomationBackend& backend);

/// Asks for the players' permission on a worker thread, then calls `completion` (may be empty) on
/// the main thread. Returns at once. `backend` must outlive the request.
void requestAutomation(AutomationBackend& backend, std::function<void()> completion);

} // namespace Permissions
