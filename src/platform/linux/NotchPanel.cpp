#include "platform/linux/NotchPanel.h"

#include "platform/linux/CompositorWatcher.h"
#include "platform/linux/X11PanelHints.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

// Off unless asked for with QT_LOGGING_RULES="quillhaven.panel.info=true" (the start-up benchmark does).
Q_LOGGING_CATEGORY(lcPanel, "quillhaven.panel", QtWarningMsg)

NotchPanel::NotchPanel(OutlineShape outline, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint
                          | Qt::WindowDoesNotAcceptFocus),
      m_outline(std::move(outline))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Nimbrel"));
    auto* compositor = new CompositorWatcher(this);
    connect(compositor, &CompositorWatcher::compositingChanged, this, &NotchPanel::onCompositingChanged);
}

NotchPanel::~NotchPanel()
{
    // The widgets going with the window clear its focus object on the way.
    if (QWindow* window = windowHandle())
        disconnect(window, nullptr, this, nullptr);
}

void NotchPanel::setContentView(QWidget* view)
{
    if (m_content == view)
        return;
    delete m_content;
    m_content = view;
    if (!m_content)
        return;
    m_content->setParent(this);
    m_content->setGeometry(rect());
    m_content->show();
}

void NotchPanel::setFrame(const QRect& frame)
{
    setGeometry(frame);
}

void NotchPanel::orderFront()
{
    if (!QWidget::isVisible())
        show();
    raise();
    applyOutline();
}

void NotchPanel::orderOut()
{
    hide();
}

void NotchPanel::takeKeyboardFocus()
{
    if (!testAttribute(Qt::WA_WState_Created) || !QWidget::isVisible())
        return;
    m_keyboard.take(static_cast<xcb_window_t>(winId()));
}

void NotchPanel::handBackKeyboardFocus()
{
    if (testAttribute(Qt::WA_WState_Created))
        m_keyboard.handBack(static_cast<xcb_window_t>(winId()));
}

void NotchPanel::borrowForTyping()
{
    const QWidget* focused = focusWidget();
    // Text fields take typed text (and so input methods); buttons and sliders do not.
    if (focused && focused->isEnabled() && focused->testAttribute(Qt::WA_InputMethodEnabled))
        takeKeyboardFocus();
}

void NotchPanel::setInputRegion(const QList<QRectF>& rects)
{
    m_inputRects = rects;
    applyInputRegion();
}

void NotchPanel::setIslandOutline(const QRectF& rect, double bottomRadius)
{
    if (rect == m_outlineRect && bottomRadius == m_outlineRadius)
        return;
    m_outlineRect = rect;
    m_outlineRadius = bottomRadius;
    if (m_shapedToIsland)
        applyOutline();
}

void NotchPanel::showEvent(QShowEvent* event)
{
    // Window managers read the type and states when the window is mapped, and drop the states when
    // it is unmapped, so they go on before every show.
    X11PanelHints::applyBeforeMap(winId());
    if (!m_watchingWindow) {
        windowHandle()->installEventFilter(this);
        // The program putting the focus into a text field (the quick-note shortcut opening the note).
        connect(windowHandle(), &QWindow::focusObjectChanged, this, &NotchPanel::borrowForTyping);
        m_watchingWindow = true;
    }
    QWidget::showEvent(event);
    applyInputRegion();
}

void NotchPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}

void NotchPanel::paintEvent(QPaintEvent*)
{
    if (m_painted)
        return;
    m_painted = true;
    qCInfo(lcPanel, "first frame painted at %lld ms since the epoch", QDateTime::currentMSecsSinceEpoch());
}

bool NotchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        // Mapped, and by now inside the window manager's frame when it uses one: that frame needs
        // the region too.
        m_appliedInput.reset();
        applyInputRegion();
    }
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress) {
        // Looked at once the press has given the focus to what it landed on: a click into a text
        // field that already had the window's focus changes no focus object.
        QMetaObject::invokeMethod(this, &NotchPanel::borrowForTyping, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

QRegion NotchPanel::devicePixelRegion(const QList<QRectF>& rects, double ratio)
{
    QRegion region;
    for (const QRectF& rect : rects) {
        const QRectF scaled(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio);
        if (!scaled.isEmpty())
            region += scaled.toAlignedRect();
    }
    return region;
}

void NotchPanel::applyInputRegion()
{
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    const QRegion devicePixels = devicePixelRegion(m_inputRects, devicePixelRatioF());
    if (m_appliedInput && devicePixels == *m_appliedInput)
        return;
    m_appliedInput = devicePixels;
    X11PanelHints::setInputRegion(winId(), devicePixels);
}

void NotchPanel::applyOutline()
{
    // Without a compositing manager the transparent part of the window would show black over
    // everything below, so the window is cut to the island instead (losing any glow around it).
    const bool composited = !X11PanelHints::available() || X11PanelHints::hasCompositingManager();
    m_shapedToIsland = !composited;
    if (composited) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    const QPainterPath path = m_outline(m_outlineRect, m_outlineRadius);
    QRegion region(path.toFillPolygon().toPolygon());
    // An empty mask would mean "no mask" to Qt; a zero-sized island keeps one hidden pixel-row.
    if (region.isEmpty())
        region = QRegion(0, 0, 1, 1);
    setMask(region);
}

void NotchPanel::onCompositingChanged()
{
    // A hidden panel looks again when it is next shown.
    if (!QWidget::isVisible())
        return;
    const bool wasShaped = m_shapedToIsland;
    applyOutline();
    if (m_shapedToIsland != wasShaped && m_shapeChanged)
        m_shapeChanged();
}
