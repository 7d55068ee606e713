#include "island/IslandDropDelegate.h"

#include "app/IslandModel.h"
#include "app/ViewEnvironment.h"
#include "controllers/ShelfController.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

namespace {

QList<QUrl> localFiles(const QMimeData* data)
{
    QList<QUrl> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << url;
    }
    return files;
}

/// The tray copies or moves the file itself; the source is only ever told "copy", so it never
/// deletes its original on our account.
void acceptAsCopy(QDropEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace

IslandDropDelegate::IslandDropDelegate(const ViewEnvironment& environment,
                                       Published<std::optional<IslandFacet>>& facet, QObject* parent)
    : QObject(parent), m_environment(environment), m_facet(facet)
{
}

IslandDropDelegate::~IslandDropDelegate() = default;

DropZone IslandDropDelegate::zoneAt(const QPointF& position, const QRectF& islandRect) const
{
    // Against half the expanded width, also while the island is still opening.
    const double half = m_environment.model.metrics().expandedSize.width() * 0.5;
    return position.x() - islandRect.left() < half ? DropZone::copy : DropZone::move;
}

void IslandDropDelegate::enter(QDragEnterEvent* event, const QRectF& islandRect)
{
    if (localFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    acceptAsCopy(event);
    IslandModel& model = m_environment.model;
    dropTargeted = true;
    model.shelf().dropActive = true;
    model.cancelPendingPeek();
    model.setState(IslandState::expanded);
    m_facet = IslandFacet::files;
    hoveredZone = zoneAt(event->position(), islandRect);
}

void IslandDropDelegate::move(QDragMoveEvent* event, const QRectF& islandRect)
{
    const DropZone zone = zoneAt(event->position(), islandRect);
    if (hoveredZone() != zone)
        hoveredZone = zone;
    acceptAsCopy(event);
}

void IslandDropDelegate::leave() { endDrag(); }

void IslandDropDelegate::drop(QDropEvent* event, const QRectF& islandRect)
{
    const bool move = zoneAt(event->position(), islandRect) == DropZone::move;
    const QList<QUrl> files = localFiles(event->mimeData());
    acceptAsCopy(event);
    endDrag();
    // Stored after the drop has returned to the source, one tray call per file.
    QPointer<ShelfController> shelf(&m_environment.model.shelf());
    for (const QUrl& file : files) {
        m_environment.scheduler.after(0, [shelf, file, move] {
            if (shelf)
                shelf->addFiles({file}, move);
        }, this);
    }
}

void IslandDropDelegate::endDrag()
{
    dropTargeted = false;
    m_environment.model.shelf().dropActive = false;
    hoveredZone = std::nullopt;
}
