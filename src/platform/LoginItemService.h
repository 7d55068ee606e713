#pragma once

#include <QString>

#include <optional>

/// The program's login item: whether it starts when the user logs in.
class LoginItemService {
public:
    /// Mirrors the service's own status codes; only `enabled` means the program starts at login.
    enum class Status { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };
    /// Empty on success, otherwise the error's description.
    using Failure = std::optional<QString>;

    virtual ~LoginItemService() = default;

    virtual Status status() const = 0;
    /// Makes the program start at login.
    virtual Failure registerItem() = 0;
    /// Stops the program starting at login; an item that does not exist counts as removed.
    virtual Failure unregisterItem() = 0;
};
