#pragma once

#include "platform/ColorSchemeSource.h"
#include "platform/linux/DBusNameOwner.h"
#include "platform/linux/DBusSignalMatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <optional>

/// The desktop's colour scheme from the settings portal (`org.freedesktop.appearance`
/// `color-scheme` of `org.freedesktop.portal.Settings`, followed through `SettingChanged`): 1
/// asks for dark, 2 for light. With no portal, no answer yet, or no preference (0 or anything
/// else), the application palette decides: a dark window colour means dark. Portal signals are
/// believed only from the current owner of the portal's bus name. Main thread only.
class PortalColorSchemeSource final : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit PortalColorSchemeSource(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalColorSchemeSource() override;

    bool prefersDark() const override;
    /// What the portal answered last: absent while it gave no usable preference.
    std::optional<bool> portalPrefersDark() const { return m_portal; }
    /// True once the portal's owner is known: from then on its announcements are heard.
    bool hearsPortal() const { return !m_owner.owner().isEmpty(); }

    /// A dark application palette (its window colour darker than middle grey).
    static bool paletteIsDark();
    /// The preference a `color-scheme` value states, unwrapping any number of variants; absent
    /// for "no preference" and for anything that is not such a value.
    static std::optional<bool> preferenceOf(const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value,
                          const QDBusMessage& message);

private:
    void read();
    void setPortal(std::optional<bool> preference);
    void announceIfChanged();

    QDBusConnection m_bus;
    DBusNameOwner m_owner;
    DBusSignalMatch m_signals;
    std::optional<bool> m_portal;
    bool m_announced = false;
    quint64 m_generation = 0;
};
