#pragma once

class LoginItemService;
class SystemLog;

/// Registers or unregisters the program as a login item, logging a failure.
class LoginItem {
public:
    LoginItem(LoginItemService& service, SystemLog& log) : m_service(service), m_log(log) {}

    /// True registers, false unregisters. On failure writes "LoginItem: failed to register — <error>"
    /// (or "unregister") to the log and returns false.
    bool setEnabled(bool enabled);
    /// Whether the service reports the item as enabled.
    bool isEnabled() const;

private:
    LoginItemService& m_service;
    SystemLog& m_log;
};
