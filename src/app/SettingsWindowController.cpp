#include "app/SettingsWindowController.h"

#include "platform/WindowManagerHints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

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
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    // Window managers with focus-stealing prevention may decline this when no user input led here
    // (the first launch); the window is still shown and raised.
    m_window->activateWindow();
}

QRect SettingsWindowController::fittedContent(const QRect& available, const QMargins& frame)
{
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    const QSize size = contentSize.boundedTo(room).expandedTo(minimumContentSize);
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(available.center());
    // Where even the smallest window does not fit, its title bar stays in reach.
    outer.moveLeft(std::max(available.left(), std::min(outer.left(), available.right() + 1 - outer.width())));
    outer.moveTop(std::max(available.top(), std::min(outer.top(), available.bottom() + 1 - outer.height())));
    return outer.marginsRemoved(frame);
}

void SettingsWindowController::buildWindow()
{
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QStringLiteral("Nimbrel Settings"));
    m_window = window;
    placeWindow({});
    // The window has one size: it offers neither resizing nor maximising.
    if (windowManagerHints)
        windowManagerHints->offerOnlyMoveMinimiseClose(window->winId());

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeSettingsView(m_views));

    // The window manager's frame is known only once it has taken the window; until then the
    // window is placed as though it had none, and placed again when the frame is known.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->installEventFilter(this);
}

void SettingsWindowController::placeWindow(const QMargins& frame)
{
    m_placedFor = frame;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        m_window->setFixedSize(contentSize);
        return;
    }
    const QRect content = fittedContent(screen->availableGeometry(), frame);
    m_window->setFixedSize(content.size());
    // Moving a window places its frame.
    m_window->move(content.topLeft() - QPoint(frame.left(), frame.top()));
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    const bool placing = event->type() == QEvent::Expose || event->type() == QEvent::Move;
    if (placing && m_window && !m_framed && watched == m_window->windowHandle()) {
        // Placed again once, when the window manager's frame around the window is first known
        // (it may be told after the window first shows); afterwards the window stays where the
        // user puts it.
        const QMargins frame = m_window->windowHandle()->frameMargins();
        if (!frame.isNull()) {
            m_framed = true;
            if (frame != m_placedFor)
                placeWindow(frame);
        }
    }
    return QObject::eventFilter(watched, event);
}
