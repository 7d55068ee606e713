#include "app/PassthroughHostingView.h"

#include <QDropEvent>
#include <QMouseEvent>
#include <QWindow>

PassthroughHostingView::PassthroughHostingView(QWidget* root, QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    setRootView(root);
}

PassthroughHostingView::~PassthroughHostingView() = default;

bool PassthroughHostingView::islandHit(const QPointF& point, const QRectF& rect)
{
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() >= rect.top() &&
           point.y() < rect.top() + rect.height();
}

QWidget* PassthroughHostingView::hitTest(const QPointF& point) const
{
    if (islandRectProvider && !islandHit(point, islandRectProvider()))
        return nullptr;
    if (!rect().contains(point.toPoint()))
        return nullptr;
    QWidget* child = childAt(point.toPoint());
    return child ? child : const_cast<PassthroughHostingView*>(this);
}

void PassthroughHostingView::setRootView(QWidget* root)
{
    if (m_root == root)
        return;
    delete m_root;
    m_root = root;
    if (!m_root)
        return;
    m_root->setParent(this);
    m_root->setGeometry(rect());
    // Over the island the pointer is an arrow; text widgets inside set their own I-beam.
    m_root->setCursor(Qt::ArrowCursor);
    m_root->show();
}

void PassthroughHostingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}

void PassthroughHostingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Pointer events are vetted at the window, before Qt hands them to the widget under them.
    QWindow* handle = window()->windowHandle();
    if (handle && handle != m_filteredWindow) {
        if (m_filteredWindow)
            m_filteredWindow->removeEventFilter(this);
        handle->installEventFilter(this);
        m_filteredWindow = handle;
    }
}

bool PassthroughHostingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_filteredWindow || !islandRectProvider)
        return QWidget::eventFilter(watched, event);
    QPointF windowPoint;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // A press taken on the island owns its release wherever the pointer is let go (a scrub or a
        // button press dragged off the island must end); a release whose press was refused is
        // refused as well.
        if (m_pressOnIsland) {
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                m_pressOnIsland = false;
            return false;
        }
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        windowPoint = static_cast<QSinglePointEvent*>(event)->position();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        windowPoint = static_cast<QDropEvent*>(event)->position();
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    const QPointF local = mapFrom(window(), windowPoint);
    if (hitTest(local)) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_pressOnIsland = true;
        return false;
    }
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)
        static_cast<QDropEvent*>(event)->ignore();
    return true;
}
