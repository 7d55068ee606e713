#pragma once

#include "core/Published.h"
#include "facets/DropZone.h"
#include "model/IslandFacet.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QUrl>

#include <optional>

class IslandModel;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
struct ViewEnvironment;

/// Files dragged onto the island go to the file tray. The island view hands this every drag
/// event inside its panel, with the pointer in its own coordinates and the island's target
/// rectangle:
///
/// - A drag carrying no local file, or one started in this program, is refused and changes
///   nothing. Only local file URLs (a "file" URL whose host is empty or "localhost") ever reach
///   the tray; anything else in the drag is left out.
/// - When the drag reaches the island, the island expands 172 points high with its Files facet
///   open (any pending peek cancelled), and `dropTargeted` and the tray's drop flag go on.
/// - While it moves, `hoveredZone` names the half of the expanded island under the pointer
///   (copy when x < half the expanded width, move otherwise, whatever width the island has at
///   that moment); the island's zones overlay shows which.
/// - Leaving the island clears the three values; the island stays as it is.
/// - On the drop, the zone decides copy or move once, the drag state is cleared, and the drop's
///   files go to the tray in one call, queued on the event loop so it runs after the drop has
///   returned (the tray takes at most as many as it holds).
/// - A drag the tray cannot store (its folder gone, read-only or full) is refused over the island,
///   as each zone is reached and again at the drop: the source learns that nothing was done, and
///   the tray says why.
/// - Towards the source the drag is a copy throughout, on the move half too: the tray moves the
///   file itself. A source told "moved" may delete its original, which would lose the file when
///   the tray is off or its move fails; and Qt's sources take the action the cursor last showed,
///   not the one the drop is finished with, so the cursor shows a copy as well.
class IslandDropDelegate : public QObject {
    Q_OBJECT
public:
    IslandDropDelegate(const ViewEnvironment& environment, Published<std::optional<IslandFacet>>& facet,
                       QObject* parent = nullptr);
    ~IslandDropDelegate() override;

    /// A file drag is over the island.
    Published<bool> dropTargeted{false};
    /// The half of the expanded island under the drag; none outside a drag.
    Published<std::optional<DropZone>> hoveredZone{std::nullopt};

    void enter(QDragEnterEvent* event, const QRectF& islandRect);
    void move(QDragMoveEvent* event, const QRectF& islandRect);
    void leave();
    void drop(QDropEvent* event, const QRectF& islandRect);

    /// The zone of the pointer at `x` in the island's coordinates, against half of the expanded
    /// width `expandedWidth` (exactly at the half: move).
    static DropZone zoneFor(double x, double expandedWidth);
    /// The drag's files that may reach the tray: local file URLs only, in the drag's order.
    static QList<QUrl> localFileUrls(const QMimeData* mime);
    static bool isLocalFileUrl(const QUrl& url);

private:
    bool accepts(const QDropEvent* event) const;
    /// The local files a drop delivers: the drop's own, else those the drag offered on entering.
    QList<QUrl> filesAtDrop(const QDropEvent* event) const;
    /// Follows the pointer at `point`; true while it is over the island.
    bool track(const QPointF& point, const QRectF& islandRect);
    void reachIsland(double x);
    void updateZone(double x);
    /// Asks the tray whether it can store the drag's files the way the hovered zone says.
    void checkStorable();
    void clearDragState();
    double expandedWidth() const;

    IslandModel& m_model;
    Published<std::optional<IslandFacet>>& m_facet;
    /// The drag in progress carries files we take.
    bool m_accepted = false;
    /// It is over the island.
    bool m_overIsland = false;
    /// The local files the drag offered when it entered.
    QList<QUrl> m_files;
    /// The tray can store them the way the hovered zone says.
    bool m_storable = true;
};
