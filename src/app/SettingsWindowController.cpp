#include "app/SettingsWindowController.h"

#include "model/IslandMetrics.h"
#include "platform/WindowManagerHints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

/// `outer` moved as little as it takes to lie inside `area`, its top-left corner first where it is
/// larger.
QRect keptInside(QRect outer, const QRect& area)
{
    outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
    outer.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    return outer;
}

} // namespace

SettingsWindowController::SettingsWindowController(ViewEnvironment views, QObject* parent)
    : QObject(parent), m_views(std::move(views))
{
    // The settings pages are built elsewhere; until they are handed in, the window stays empty.
    makeSettingsView = [](const ViewEnvironment&) { return new QWidget; };
}

SettingsWindowController::~SettingsWindowController()
{
    delete m_window;
}

void SettingsWindowController::show()
{
    if (!m_window)
        buildWindow();
    else
        // The screen may have changed while the window was hidden: it comes back inside the area
        // there is now, where the user left it when it still fits.
        placeWindow(currentFrame(), Placement::keptWhereItFits);
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    // Window managers with focus-stealing prevention may decline this when no user input led here
    // (the first launch); the window is still shown and raised.
    m_window->activateWindow();
}

QRect SettingsWindowController::islandArea(const QRect& geometry)
{
    const QSizeF collapsed = IslandMetrics{}.collapsedSize;
    const QSize size(static_cast<int>(std::ceil(collapsed.width())), static_cast<int>(std::ceil(collapsed.height())));
    return {geometry.left() + (geometry.width() - size.width()) / 2, geometry.top(), size.width(), size.height()};
}

QRect SettingsWindowController::fittedContent(const QRect& available, const QMargins& frame, const QRect& keepClear)
{
    auto place = [&frame](const QRect& area) {
        const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
        // Never larger than the area, however small it is.
        const QSize size = contentSize.boundedTo(room).expandedTo(QSize(1, 1));
        QRect outer(QPoint(), size.grownBy(frame));
        outer.moveCenter(area.center());
        return keptInside(outer, area);
    };
    QRect outer = place(available);
    if (!keepClear.isEmpty() && outer.intersects(keepClear) && keepClear.bottom() < available.bottom()) {
        // The island would lie over the title bar: the window goes under the island, shorter
        // where it must.
        QRect below = available;
        below.setTop(std::max(available.top(), keepClear.bottom() + 1));
        outer = place(below);
    }
    return outer.marginsRemoved(frame);
}

void SettingsWindowController::buildWindow()
{
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QStringLiteral("Nimbrel Settings"));
    m_window = window;
    placeWindow({}, Placement::centred);
    // The window has one size: it offers neither resizing nor maximising.
    if (windowManagerHints)
        windowManagerHints->offerOnlyMoveMinimiseClose(window->winId());

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeSettingsView(m_views));

    // The window manager's frame is known only once it has taken the window; until then the
    // window is placed as though it had none, and placed again when the frame is known.
    window->winId();
    if (QWindow* handle = window->windowHandle()) {
        handle->installEventFilter(this);
        connect(handle, &QWindow::screenChanged, this, &SettingsWindowController::screensChanged);
    }
    followScreens();
}

void SettingsWindowController::followScreens()
{
    for (QScreen* screen : QGuiApplication::screens())
        followScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        followScreen(screen);
        screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &SettingsWindowController::screensChanged);
}

void SettingsWindowController::followScreen(QScreen* screen)
{
    // A resolution change (RandR) moves both; a panel appearing or leaving, the available area.
    connect(screen, &QScreen::geometryChanged, this, &SettingsWindowController::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &SettingsWindowController::screensChanged);
}

void SettingsWindowController::screensChanged()
{
    if (m_window && m_window->isVisible())
        placeWindow(currentFrame(), Placement::keptWhereItFits);
}

QScreen* SettingsWindowController::windowScreen() const
{
    QScreen* screen = m_window ? m_window->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

QMargins SettingsWindowController::currentFrame()
{
    // A hidden window has no frame (the window manager takes it off when it closes), and a shown
    // one may not know it for a moment after a screen change: the last frame seen stands for it.
    const QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle && !handle->frameMargins().isNull())
        m_frame = handle->frameMargins();
    return m_frame;
}

void SettingsWindowController::placeWindow(const QMargins& frame, Placement placement)
{
    m_placedFor = frame;
    const QScreen* screen = windowScreen();
    if (!screen) {
        m_window->setFixedSize(contentSize);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QRect island = islandArea(screen->geometry());
    const QRect content = fittedContent(available, frame, island);
    if (placement == Placement::keptWhereItFits && content.size() == m_window->size()) {
        // Where the user put it, as long as all of it is in reach there.
        const QRect outer = m_window->geometry().marginsAdded(frame);
        if (available.contains(outer) && !outer.intersects(island))
            return;
    }
    m_window->setFixedSize(content.size());
    // Moving a window places its frame.
    m_window->move(content.topLeft() - QPoint(frame.left(), frame.top()));
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    const bool placing = event->type() == QEvent::Expose || event->type() == QEvent::Move;
    if (placing && m_window && !m_framed && watched == m_window->windowHandle()) {
        // Centred again once, when the window manager's frame around the window is first known
        // (it may be told after the window first shows).
        const QMargins frame = m_window->windowHandle()->frameMargins();
        if (!frame.isNull()) {
            m_framed = true;
            m_frame = frame;
            if (frame != m_placedFor)
                placeWindow(frame, Placement::centred);
        }
    }
    return QObject::eventFilter(watched, event);
}
