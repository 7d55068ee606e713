#include "island/IslandDropDelegate.h"

#include "controllers/ShelfController.h"
#include "island/PassthroughHostingView.h"
#include "model/IslandModel.h"
#include "model/IslandState.h"
#include "model/ViewEnvironment.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

namespace {

/// What the source is shown and told, on either half. The tray moves the file itself on the
/// move half; a source shown "move" may delete its original (Qt's sources act on the last action
/// shown, not on the one the drop finishes with), racing the tray's own move.
constexpr Qt::DropAction proposedAction = Qt::CopyAction;

} // namespace

IslandDropDelegate::IslandDropDelegate(const ViewEnvironment& environment,
                                       Published<std::optional<IslandFacet>>& facet, QObject* parent)
    : QObject(parent), m_model(environment.model), m_facet(facet)
{
}

IslandDropDelegate::~IslandDropDelegate() = default;

DropZone IslandDropDelegate::zoneFor(double x, double expandedWidth)
{
    return x < expandedWidth * 0.5 ? DropZone::copy : DropZone::move;
}

bool IslandDropDelegate::isLocalFileUrl(const QUrl& url)
{
    // Qt counts "file://otherhost/…" as local too; that is another machine's file.
    if (!url.isValid() || !url.isLocalFile())
        return false;
    const QString host = url.host();
    return host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0;
}

QList<QUrl> IslandDropDelegate::localFileUrls(const QMimeData* mime)
{
    QList<QUrl> files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls()) {
        if (isLocalFileUrl(url))
            files.append(url);
    }
    return files;
}

double IslandDropDelegate::expandedWidth() const { return m_model.metrics().expandedSize.width(); }

bool IslandDropDelegate::accepts(const QDropEvent* event) const
{
    // A drag out of our own tray released over the island would come straight back into it, or
    // be moved onto itself.
    if (event->source() != nullptr)
        return false;
    return !localFileUrls(event->mimeData()).isEmpty();
}

QList<QUrl> IslandDropDelegate::filesAtDrop(const QDropEvent* event) const
{
    if (event->source() != nullptr)
        return {};
    // Over XDND the data is asked of the source again at the drop, and a source that cannot match
    // the drop to its drag answers with nothing; the files it offered during the drag are the same.
    const QList<QUrl> files = localFileUrls(event->mimeData());
    return files.isEmpty() ? m_files : files;
}

void IslandDropDelegate::enter(QDragEnterEvent* event, const QRectF& islandRect)
{
    m_accepted = accepts(event);
    m_overIsland = false;
    m_files = m_accepted ? localFileUrls(event->mimeData()) : QList<QUrl>();
    if (!m_accepted) {
        event->ignore();
        return;
    }
    // Taken for the whole panel, so its moves keep coming; only the island itself is a target.
    if (track(event->position(), islandRect))
        event->setDropAction(proposedAction);
    event->accept();
}

void IslandDropDelegate::move(QDragMoveEvent* event, const QRectF& islandRect)
{
    // XDND sources take the last answer to a move as the outcome of the drop: a drop the tray
    // cannot store is refused here already, not only when it comes.
    if (!m_accepted || !track(event->position(), islandRect) || !m_storable) {
        event->ignore();
        return;
    }
    event->setDropAction(proposedAction);
    event->accept();
}

bool IslandDropDelegate::track(const QPointF& point, const QRectF& islandRect)
{
    if (!PassthroughHostingView::islandHit(point, islandRect)) {
        if (m_overIsland)
            clearDragState();
        return false;
    }
    const double x = point.x() - islandRect.left();
    if (!m_overIsland)
        reachIsland(x);
    else
        updateZone(x);
    return true;
}

void IslandDropDelegate::leave()
{
    if (m_overIsland)
        clearDragState();
    m_accepted = false;
    m_files.clear();
}

void IslandDropDelegate::drop(QDropEvent* event, const QRectF& islandRect)
{
    const QPointF point = event->position();
    const QList<QUrl> files = m_accepted ? filesAtDrop(event) : QList<QUrl>();
    const bool onIsland = !files.isEmpty() && PassthroughHostingView::islandHit(point, islandRect);
    if (!onIsland) {
        leave();
        event->ignore();
        return;
    }
    const bool copy = zoneFor(point.x() - islandRect.left(), expandedWidth()) == DropZone::copy;
    clearDragState();
    m_accepted = false;
    m_files.clear();
    // A tray that cannot store the drop (its folder gone, read-only or full) does not take it:
    // the source learns that nothing was done, and the tray says why.
    if (!m_model.shelf().canStore(files, !copy)) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    // The drop reaches the tray as one, after it has returned: the tray takes no more of it
    // than it holds.
    QPointer<ShelfController> shelf(&m_model.shelf());
    QMetaObject::invokeMethod(
        &m_model.shelf(),
        [shelf, files, copy] {
            if (shelf)
                shelf->addFiles(files, !copy);
        },
        Qt::QueuedConnection);
    event->setDropAction(proposedAction);
    event->accept();
}

void IslandDropDelegate::reachIsland(double x)
{
    m_overIsland = true;
    dropTargeted = true;
    m_model.shelf().dropActive = true;
    m_model.cancelPendingPeek();
    m_model.setState(IslandState::expanded);
    m_facet = IslandFacet::files;
    hoveredZone = zoneFor(x, expandedWidth());
    checkStorable();
}

void IslandDropDelegate::updateZone(double x)
{
    const DropZone zone = zoneFor(x, expandedWidth());
    if (hoveredZone() == zone)
        return;
    hoveredZone = zone;
    checkStorable();
}

void IslandDropDelegate::checkStorable()
{
    // Once per zone entered, not per move: a move stores within the tray's file system by renaming.
    m_storable = m_model.shelf().canStore(m_files, hoveredZone() == DropZone::move);
}

void IslandDropDelegate::clearDragState()
{
    m_overIsland = false;
    m_storable = true;
    dropTargeted = false;
    m_model.shelf().dropActive = false;
    hoveredZone = std::nullopt;
}
