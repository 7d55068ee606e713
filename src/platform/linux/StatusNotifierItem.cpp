/*
 * Puts a tray item on the session bus for panels that speak the StatusNotifierItem protocol, and
 * answers their calls. The constructor turns the icon into protocol pixmaps and builds the menu
 * object. `publish` then opens a private connection under a generated name, exports the item and
 * its menu there, and announces the item to the watcher now and whenever a watcher registers.
 * Activation and context-menu calls reach the menu opener with the panel's point converted to
 * logical pixels. The destructor closes the private connection, which removes the item from the
 * panel.
 */
#include "platform/linux/StatusNotifierItem.h"

#include "platform/linux/StatusNotifierMenu.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QtEndian>

#include <unistd.h>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");

// The static lambda runs once per process, so only the first item constructed registers the types.
// They must be registered before any property of these types is marshalled.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<StatusNotifierPixmaps>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        return true;
    }();
    (void)registered;
}

} // namespace

// The wire form is a structure of width, height and bytes, in that order; the reader below must
// keep the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
    argument.endStructure();
    return argument;
}

// The field order (icon name, pixmaps, title, text) is the protocol's tooltip structure, mirrored
// by the reader.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

StatusNotifierItem::StatusNotifierItem(const QIcon& icon, const QString& name, const QList<StatusMenuEntry>& menu,
                                       MenuOpener openMenu, QObject* parent)
    : QObject(parent), m_name(name), m_pixmaps(pixmapsOf(icon)), m_openMenu(std::move(openMenu)),
      m_menu(new StatusNotifierMenu(menu, this))
{
    registerTypes();
}

// This is the same path `publish` registers the menu object at, on the item's connection.
QDBusObjectPath StatusNotifierItem::menu() const { return QDBusObjectPath(StatusNotifierMenu::path()); }

StatusNotifierItem::~StatusNotifierItem()
{
    // Leaving the bus releases the item's name: the panel drops the item.
    if (m_bus)
        QDBusConnection::disconnectFromBus(m_bus->name());
}

// False when there is no session bus or no bus interface, as well as when nobody owns the
// watcher's name.
bool StatusNotifierItem::watcherRuns()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kWatcher);
}

bool StatusNotifierItem::publish()
{
    // The counter gives each item this process publishes its own connection and name: process 4242
    // gets "…-4242-1", then "…-4242-2".
    static int published = 0;
    const QString name =
        QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(++published);
    // A connection of its own, not the shared session one, so that the destructor can close it
    // alone and release the name with it.
    m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                              QDBusConnection::ExportAllSignals;
    // This fails if the connection did not open or either path was already taken. `m_bus` stays
    // set, so the destructor still closes it.
    if (!m_bus->isConnected() || !m_bus->registerObject(kItemPath, this, exported) ||
        !m_bus->registerObject(StatusNotifierMenu::path(), m_menu, exported))
        return false;
    // Without the customary name, the connection's own unique name reaches the item as well.
    m_service = m_bus->registerService(name) ? name : m_bus->baseService();
    // A restarted panel forgets its items; watching for the watcher's registration lets
    // `tellWatcher` announce the item again.
    m_watcher = new QDBusServiceWatcher(kWatcher, *m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierItem::tellWatcher);
    tellWatcher();
    return true;
}

void StatusNotifierItem::tellWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    // Never waited for: a busy panel must not hold up the program.
    m_bus->asyncCall(call);
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    // `NewIcon` makes panels read `IconPixmap` again, which now returns the new pictures.
    m_pixmaps = pixmapsOf(icon);
    emit NewIcon();
}

// Gives one pixmap per size the icon lists. An icon that lists no sizes gives an empty list.
StatusNotifierPixmaps StatusNotifierItem::pixmapsOf(const QIcon& icon)
{
    StatusNotifierPixmaps pixmaps;
    for (const QSize& size : icon.availableSizes()) {
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        // ARGB32 is held in the machine's byte order; the protocol wants the most significant first.
        auto* words = reinterpret_cast<quint32*>(pixels.data());
        for (qsizetype i = 0; i < pixels.size() / 4; ++i)
            words[i] = qToBigEndian(words[i]);
        pixmaps.append({image.width(), image.height(), pixels});
    }
    return pixmaps;
}

// For example, with a device pixel ratio of 2, the point (1920, 1080) becomes (960, 540). With no
// primary screen the ratio is 1.
std::optional<QPoint> StatusNotifierItem::logicalPoint(int x, int y)
{
    if (x == 0 && y == 0)
        return std::nullopt;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return QPointF(x / ratio, y / ratio).toPoint();
}

void StatusNotifierItem::Activate(int x, int y)
{
    if (m_openMenu)
        m_openMenu(logicalPoint(x, y));
}

// Middle clicks and scrolling on the item do nothing.
void StatusNotifierItem::SecondaryActivate(int, int) {}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    if (m_openMenu)
        m_openMenu(logicalPoint(x, y));
}

void StatusNotifierItem::Scroll(int, const QString&) {}
