#pragma once

#include "support/FakeDBusService.h"

#include <QDBusVariant>

/// The desktop's settings portal (`org.freedesktop.portal.Desktop`) as far as colour schemes go:
/// `Read("org.freedesktop.appearance", "color-scheme")` answers the scheme a test sets, and a
/// change is announced with `SettingChanged`. Older portals wrap the value in a second variant;
/// `wrapTwice` answers and announces that way.
class FakeSettingsPortal {
public:
    static constexpr uint noPreference = 0;
    static constexpr uint dark = 1;
    static constexpr uint light = 2;

    explicit FakeSettingsPortal(const QString& busAddress = {}, bool wrapTwice = false)
        : service(QStringLiteral("org.freedesktop.portal.Desktop"), busAddress), m_wrapTwice(wrapTwice)
    {
        service.setMethod(path(), interface(), QStringLiteral("Read"), [this](const QDBusMessage& call, QString& error) {
            const QVariantList args = call.arguments();
            if (args.size() != 2 || args[0].toString() != QLatin1String("org.freedesktop.appearance")
                || args[1].toString() != QLatin1String("color-scheme")) {
                error = QStringLiteral("Requested setting not found");
                return QVariantList{};
            }
            return QVariantList{wrapped(m_scheme)};
        });
    }

    bool claimName() { return service.claimName(); }
    void setWrapTwice(bool twice) { m_wrapTwice = twice; }

    /// The scheme `Read` answers from now on; announced with `SettingChanged` unless `announce` is false.
    void setScheme(uint scheme, bool announce = true)
    {
        m_scheme = scheme;
        if (announce)
            service.emitSignal(path(), interface(), QStringLiteral("SettingChanged"),
                               {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                wrapped(scheme)});
    }

    static QString path() { return QStringLiteral("/org/freedesktop/portal/desktop"); }
    static QString interface() { return QStringLiteral("org.freedesktop.portal.Settings"); }

    FakeDBusService service;

private:
    QVariant wrapped(uint scheme) const
    {
        const QVariant once = QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
        return m_wrapTwice ? QVariant::fromValue(QDBusVariant(once)) : once;
    }

    uint m_scheme = noPreference;
    bool m_wrapTwice;
};
