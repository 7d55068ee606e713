/*
 * Describes Qt's screens as ScreenInfo values and emits `changed` once per burst of display
 * events. The constructor watches the geometry of every screen, both those present now and those
 * added later. It also watches screen removal and changes of the primary screen. All of these go
 * through `scheduleChange`, which posts a single zero-delay task through the Scheduler. While that
 * task is pending, further requests are dropped, so a whole burst yields one signal.
 */
#include "app/QtScreenProvider.h"

#include "platform/ScreenIdentity.h"

#include <QGuiApplication>
#include <QScreen>

QtScreenProvider::QtScreenProvider(Scheduler& scheduler, QObject* parent)
    : ScreenProvider(parent), m_scheduler(scheduler)
{
    // Screens present at construction are followed here; later ones are followed in the
    // `screenAdded` handler below.
    for (QScreen* screen : QGuiApplication::screens())
        follow(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        follow(screen);
        // A new screen is followed first, so a geometry change right after it is also caught.
        scheduleChange();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QtScreenProvider::scheduleChange);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtScreenProvider::scheduleChange);
}

QList<ScreenInfo> QtScreenProvider::screens() const
{
    QList<ScreenInfo> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result << describe(screen);
    return result;
}

std::optional<ScreenInfo> QtScreenProvider::mainScreen() const
{
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        return describe(primary);
    return std::nullopt;
}

ScreenInfo QtScreenProvider::describe(const QScreen* screen)
{
    const ScreenIdentity identity = screenIdentity(*screen);
    ScreenInfo info;
    // A display without a UUID gets an empty id rather than none.
    info.id = displayUUID(identity).value_or(QString());
    info.name = displayName(identity);
    info.connector = identity.connectorName;
    info.frame = QRectF(screen->geometry());
    // The scale is the device pixel ratio; the frame stays in Qt's logical coordinates.
    info.scale = screen->devicePixelRatio();
    return info;
}

void QtScreenProvider::follow(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &QtScreenProvider::scheduleChange);
}

void QtScreenProvider::scheduleChange()
{
    // A display change arrives as a burst (removed, added, primary changed, geometry); the panel
    // is placed once, after the burst.
    if (m_pendingChange.isPending())
        return;
    m_pendingChange = m_scheduler.after(0, [this] { emit changed(); }, this);
}
