/*
 * Lets the hosted widget tree take pointer and drag input only over the island's rectangle. When
 * the view is shown, a filter on its window vets presses, double clicks and wheel events with
 * hitTest and swallows those outside the island, remembering a press taken on the island so that
 * its release still gets through. Window drag events are turned into enter, move, leave and drop
 * events sent to the root view in its own coordinates, with m_drag recording whether the root
 * accepted the current pass over the island.
 */
#include "island/PassthroughHostingView.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMouseEvent>

PassthroughHostingView::PassthroughHostingView(QWidget* root, QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    setRootView(root);
}

PassthroughHostingView::~PassthroughHostingView() = default;

QWidget* PassthroughHostingView::create(QWidget* root, std::function<QRectF()> islandRect)
{
    auto* hosting = new PassthroughHostingView(root);
    hosting->islandRectProvider = std::move(islandRect);
    return hosting;
}

bool PassthroughHostingView::islandHit(const QPointF& point, const QRectF& rect)
{
    // Half-open test: for a rect at (0,0) of size 100×40, x = 99.9 hits and x = 100 misses.
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() >= rect.top() &&
           point.y() < rect.top() + rect.height();
}

QWidget* PassthroughHostingView::hitTest(const QPointF& point) const
{
    // The island test comes first, so a point inside the view but beside the island is refused
    // even when a child widget lies there.
    if (islandRectProvider && !islandHit(point, islandRectProvider()))
        return nullptr;
    if (!rect().contains(point.toPoint()))
        return nullptr;
    QWidget* child = childAt(point.toPoint());
    // With no child under the point the view itself is the target, so empty parts of the island
    // still count as hits.
    return child ? child : const_cast<PassthroughHostingView*>(this);
}

void PassthroughHostingView::setRootView(QWidget* root)
{
    if (m_root == root)
        return;
    // m_root is a QPointer, so a root already deleted elsewhere reads as null here and nothing is
    // deleted twice.
    delete m_root;
    m_root = root;
    if (!m_root)
        return;
    m_root->setParent(this);
    // The root fills the view; resizeEvent keeps it that size afterwards.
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
    m_windowFilter.follow(this);
}

bool PassthroughHostingView::eventFilter(QObject* watched, QEvent* event)
{
    // Without a provider there is no island to test against, so every window event is passed on
    // unfiltered.
    if (!m_windowFilter.isWindow(watched) || !islandRectProvider)
        return QWidget::eventFilter(watched, event);
    QPointF windowPoint;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // A press taken on the island owns its release wherever the pointer is let go (a scrub or a
        // button press dragged off the island must end); a release whose press was refused is
        // refused as well.
        if (m_pressOnIsland) {
            // On a release, buttons() lists the buttons still held, so the flag clears only when
            // the last one goes up.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                m_pressOnIsland = false;
            return false;
        }
        // Returning true swallows the event before Qt delivers it to any widget.
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        windowPoint = static_cast<QSinglePointEvent*>(event)->position();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return routeDrag(event);
    default:
        return QWidget::eventFilter(watched, event);
    }
    // Window events carry window coordinates, while hitTest expects this view's coordinates.
    const QPointF local = mapFrom(window(), windowPoint);
    if (hitTest(local)) {
        // Only presses set the flag; a wheel event has no release to own.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_pressOnIsland = true;
        return false;
    }
    return true;
}

bool PassthroughHostingView::routeDrag(QEvent* event)
{
    if (event->type() == QEvent::DragLeave) {
        dragLeftIsland();
        // The window's leave is always consumed; the root hears a leave only if it accepted the
        // enter (see dragLeftIsland).
        return true;
    }
    auto* windowEvent = static_cast<QDropEvent*>(event);
    const QPointF local = mapFrom(window(), windowEvent->position());
    if (!m_root || !hitTest(local)) {
        dragLeftIsland();
        windowEvent->ignore();
        return true;
    }
    const QPointF point = m_root->mapFrom(this, local);
    if (m_drag == DragOverIsland::none) {
        // Reaching the island is the root's drag enter, whether or not the window was entered here.
        QDragEnterEvent enter(point.toPoint(), windowEvent->possibleActions(), windowEvent->mimeData(), windowEvent->buttons(),
                              windowEvent->modifiers());
        QCoreApplication::sendEvent(m_root, &enter);
        m_drag = enter.isAccepted() ? DragOverIsland::accepted : DragOverIsland::refused;
        // A DragMove that reaches the island after being accepted falls through and also delivers
        // a move at the same point. A Drop arriving with no prior enter is answered by an enter
        // first, then delivered as a drop.
        if (event->type() == QEvent::DragEnter || m_drag == DragOverIsland::refused) {
            windowEvent->setDropAction(enter.dropAction());
            windowEvent->setAccepted(enter.isAccepted());
            if (event->type() == QEvent::Drop)
                m_drag = DragOverIsland::none;
            return true;
        }
    }
    if (m_drag == DragOverIsland::refused) {
        // A refused drag hears no more until it comes back to the island.
        windowEvent->ignore();
        if (event->type() == QEvent::Drop)
            m_drag = DragOverIsland::none;
        return true;
    }
    if (event->type() == QEvent::DragEnter)
        return true; // already over the island
    if (event->type() == QEvent::Drop) {
        m_drag = DragOverIsland::none;
        QDropEvent drop(point, windowEvent->possibleActions(), windowEvent->mimeData(), windowEvent->buttons(),
                        windowEvent->modifiers());
        drop.setDropAction(windowEvent->dropAction());
        QCoreApplication::sendEvent(m_root, &drop);
        windowEvent->setDropAction(drop.dropAction());
        windowEvent->setAccepted(drop.isAccepted());
        return true;
    }
    QDragMoveEvent move(point.toPoint(), windowEvent->possibleActions(), windowEvent->mimeData(), windowEvent->buttons(),
                        windowEvent->modifiers());
    move.setDropAction(windowEvent->dropAction());
    // The move starts with the window event's current acceptance, so a root that does not touch it
    // leaves the answer unchanged.
    move.setAccepted(windowEvent->isAccepted());
    QCoreApplication::sendEvent(m_root, &move);
    windowEvent->setDropAction(move.dropAction());
    windowEvent->setAccepted(move.isAccepted());
    return true;
}

void PassthroughHostingView::dragLeftIsland()
{
    // A refused drag never heard an enter, so it is sent no leave.
    const bool heard = m_drag == DragOverIsland::accepted;
    m_drag = DragOverIsland::none;
    if (heard && m_root) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(m_root, &leave);
    }
}
