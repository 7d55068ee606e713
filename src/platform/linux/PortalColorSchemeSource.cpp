#include "platform/linux/PortalColorSchemeSource.h"

#include "platform/linux/DBusAsyncCall.h"
#include "platform/linux/DBusValue.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

constexpr uint kPrefersDark = 1;
constexpr uint kPrefersLight = 2;
} // namespace

PortalColorSchemeSource::PortalColorSchemeSource(QDBusConnection bus, QObject* parent)
    : ColorSchemeSource(parent), m_bus(std::move(bus)), m_owner(m_bus, kPortalService)
{
    m_announced = prefersDark();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (!m_bus.isConnected())
        return;
    // The slot's parameter types are looked up by name: a type not yet registered in this process
    // would make the bus refuse the connection, and every change would go unheard.
    qRegisterMetaType<QDBusVariant>();
    m_signals.connect(m_bus, {kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged")}, this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant, QDBusMessage)));
    // A portal that starts, restarts or goes away is asked again (or forgotten).
    connect(&m_owner, &DBusNameOwner::ownerChanged, this, [this](const QString& owner) {
        if (owner.isEmpty())
            setPortal(std::nullopt);
        else
            read();
    });
    m_owner.start();
    // Asked at once, not only once the owner is known: the call also starts a portal that is
    // installed but not yet running.
    read();
}

PortalColorSchemeSource::~PortalColorSchemeSource() = default;

bool PortalColorSchemeSource::prefersDark() const { return m_portal.value_or(paletteIsDark()); }

bool PortalColorSchemeSource::paletteIsDark()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

std::optional<bool> PortalColorSchemeSource::preferenceOf(const QVariant& value)
{
    const QVariant plain = innermostDBusValue(value);
    switch (plain.typeId()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    const qlonglong scheme = plain.toLongLong();
    if (scheme == kPrefersDark)
        return true;
    if (scheme == kPrefersLight)
        return false;
    return std::nullopt;
}

void PortalColorSchemeSource::read()
{
    auto call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    call << kAppearance << kColorScheme;
    const quint64 generation = ++m_generation;
    callDBusAsync(m_bus, call, this, [this, generation](const QDBusMessage& reply) {
        // A signal or a later read since this call was sent is newer than its answer.
        if (generation != m_generation)
            return;
        const QVariantList arguments = reply.arguments();
        if (reply.type() != QDBusMessage::ReplyMessage || arguments.isEmpty())
            setPortal(std::nullopt);
        else
            setPortal(preferenceOf(arguments.first()));
    });
}

void PortalColorSchemeSource::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value,
                                               const QDBusMessage& message)
{
    if (group != kAppearance || key != kColorScheme || !m_owner.sentByOwner(message))
        return;
    ++m_generation;
    setPortal(preferenceOf(value.variant()));
}

void PortalColorSchemeSource::setPortal(std::optional<bool> preference)
{
    m_portal = preference;
    announceIfChanged();
}

void PortalColorSchemeSource::announceIfChanged()
{
    const bool dark = prefersDark();
    if (dark == m_announced)
        return;
    m_announced = dark;
    emit changed();
}

bool PortalColorSchemeSource::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        announceIfChanged();
    return ColorSchemeSource::eventFilter(watched, event);
}
