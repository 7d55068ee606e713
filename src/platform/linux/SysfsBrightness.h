#pragma once

#include "platform/Brightness.h"

#include <QDBusConnection>
#include <QString>

/// The backlight under /sys/class/backlight, read from its files and set through the login
/// manager's `SetBrightness` on this session, which lets the session's user change it without
/// being root. With several devices the firmware one wins, then platform, then raw, then the
/// first by name.
class SysfsBrightness final : public Brightness {
public:
    /// `root` holds one folder per backlight device; `systemBus` reaches the login manager.
    explicit SysfsBrightness(QString root = QStringLiteral("/sys/class/backlight"),
                             QDBusConnection systemBus = QDBusConnection::systemBus());

    std::optional<float> get() override;
    bool canSet() const override;
    void set(float level) override;
    /// The device's `max_brightness`.
    std::optional<qint64> stepCount() const override;

    /// The device folder chosen now, empty without a backlight.
    QString device() const;

private:
    std::optional<qint64> readNumber(const QString& device, const QString& file) const;

    QString m_root;
    QDBusConnection m_systemBus;
};
