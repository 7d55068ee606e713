#pragma once

#include "app/IslandFacet.h"
#include "app/ViewEnvironment.h"
#include "core/Published.h"
#include "island/DropZone.h"

#include <QObject>
#include <QRectF>

#include <optional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

/// Takes the file drags the island view hands it: expands the island for a drag, keeps the
/// hovered half current and gives the dropped files to the tray. Positions are in the island
/// view's coordinates; `islandRect` is the island's rectangle there.
///
/// Kept simple until the island's full drop target arrives: local files only, each stored with
/// its own tray call once the drop has returned.
class IslandDropDelegate : public QObject {
    Q_OBJECT
public:
    IslandDropDelegate(const ViewEnvironment& environment, Published<std::optional<IslandFacet>>& facet,
                       QObject* parent = nullptr);
    ~IslandDropDelegate() override;

    /// A file drag is over the island.
    Published<bool> dropTargeted{nullptr, false};
    /// The half of the expanded island under the drag; none outside a drag.
    Published<std::optional<DropZone>> hoveredZone{nullptr, std::nullopt};

    void enter(QDragEnterEvent* event, const QRectF& islandRect);
    void move(QDragMoveEvent* event, const QRectF& islandRect);
    void leave();
    void drop(QDropEvent* event, const QRectF& islandRect);

private:
    DropZone zoneAt(const QPointF& position, const QRectF& islandRect) const;
    void endDrag();

    ViewEnvironment m_environment;
    Published<std::optional<IslandFacet>>& m_facet;
};
