#pragma once

#include "platform/StatusItemHost.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QDBusServiceWatcher;
class StatusNotifierMenu;

/// One picture of an item in the tray protocol's form: ARGB32 pixels in network byte order.
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};
using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

/// The item's tooltip in the tray protocol's form.
struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierPixmaps pixmaps;
    QString title;
    QString text;
};

Q_DECLARE_METATYPE(StatusNotifierPixmap)
Q_DECLARE_METATYPE(StatusNotifierToolTip)

/// An item in the desktop's tray through the StatusNotifierItem protocol, which panels speak on
/// the session bus (KDE, GNOME with the AppIndicator extension, Xfce, LXQt). A primary click, or
/// a request for the context menu from a panel that does not draw the item's menu itself, opens
/// the menu at the place the panel gives, which is where the item sits (at the pointer only when
/// the panel gives none); a panel that draws menus reads the same entries from the exported menu.
/// It owns a bus name of its own on a connection of its own, which it leaves when it goes. Main
/// thread only.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ noName)
    Q_PROPERTY(QString IconName READ noName)
    Q_PROPERTY(StatusNotifierPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(StatusNotifierPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(StatusNotifierPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    /// Opens the item's menu at a point in logical pixels, or at the pointer when there is none.
    using MenuOpener = std::function<void(std::optional<QPoint>)>;

    StatusNotifierItem(const QIcon& icon, const QString& name, const QList<StatusMenuEntry>& menu,
                       MenuOpener openMenu, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    /// Whether a panel's watcher of such items runs on the session bus now.
    static bool watcherRuns();
    /// Takes a bus name and tells the watcher of the item, now and whenever a watcher (re)starts;
    /// false when the item could not be put on the bus.
    bool publish();
    /// The bus name the panel reaches the item at.
    QString service() const { return m_service; }

    void setIcon(const QIcon& icon);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("nimbrel"); }
    QString title() const { return m_name; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString noName() const { return {}; }
    StatusNotifierPixmaps iconPixmap() const { return m_pixmaps; }
    StatusNotifierPixmaps noPixmaps() const { return {}; }
    StatusNotifierToolTip toolTip() const { return {{}, {}, m_name, {}}; }
    /// False: a primary click is an activation, which opens the menu here.
    bool itemIsMenu() const { return false; }
    /// Where panels that draw the menu themselves read it.
    QDBusObjectPath menu() const;

    /// The item's pictures in the protocol's form, one per size the icon was drawn at.
    static StatusNotifierPixmaps pixmapsOf(const QIcon& icon);
    /// A panel's place in device pixels as a point in logical pixels; none for the origin, which
    /// panels send when they know no place.
    static std::optional<QPoint> logicalPoint(int x, int y);

public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    void tellWatcher();

    QString m_name;
    StatusNotifierPixmaps m_pixmaps;
    MenuOpener m_openMenu;
    StatusNotifierMenu* m_menu;
    QString m_service;
    std::optional<QDBusConnection> m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
};

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip);
