#include "app/SettingsWindowController.h"

#include "platform/WindowManagerHints.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QSize contentSize{760, 620};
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
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    // Window managers with focus-stealing prevention may decline this when no user input led here
    // (the first launch); the window is still shown and raised.
    m_window->activateWindow();
}

void SettingsWindowController::buildWindow()
{
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QStringLiteral("Nimbrel Settings"));
    window->setFixedSize(contentSize);
    // The window has one size: it offers neither resizing nor maximising.
    if (windowManagerHints)
        windowManagerHints->offerOnlyMoveMinimiseClose(window->winId());

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeSettingsView(m_views));

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), contentSize);
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    m_window = window;
}
