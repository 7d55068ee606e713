#pragma once

#include "platform/NotificationCenter.h"

/// Notifications posted by the test itself.
class FakeNotificationCenter : public NotificationCenter {
public:
    /// Calls every observer of `name`, synchronously.
    using NotificationCenter::post;
};
