#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

/// The island's two hover areas, fed with the pointer's position from the panel's own pointer
/// events (never by polling):
/// - the island's rectangle reports every entry and exit (`islandHover`);
/// - the hover catcher, the collapsed island's size at the top centre, reports its entry
///   (`catcherEntered`), and leaving it while outside the island counts as leaving the island,
///   so a pointer that only crossed the catcher beside a small island does not leave it open.
///
/// A press taken on the island holds it: until that button is let go the pointer counts as in the
/// island wherever it goes (dragging the scrubber past the edge must not collapse the card under
/// it); the release then reports where the pointer is.
///
/// The areas' edges follow the hit rule of the panel: left and top inside, right and bottom
/// outside. When the areas change under a pointer that stays put, they report as if it moved.
class IslandHoverTracker {
public:
    std::function<void(bool inside)> islandHover;
    std::function<void()> catcherEntered;

    void setAreas(const QRectF& island, const QRectF& catcher);
    /// The pointer's position in the panel, or none once it has left the panel.
    void pointerMoved(std::optional<QPointF> position);

    /// The island's button went down; only a press on the island holds it.
    void pressed();
    /// The button was let go (or is found up after its release went elsewhere).
    void released();

    bool isInIsland() const { return m_inIsland; }
    bool isHeld() const { return m_held; }
    /// Whether the pointer is known to be off the island (or off the panel) now, held or not.
    bool isPointerOutsideIsland() const;
    bool isInCatcher() const { return m_inCatcher; }

private:
    void evaluate();

    QRectF m_island;
    QRectF m_catcher;
    std::optional<QPointF> m_pointer;
    bool m_inIsland = false;
    bool m_inCatcher = false;
    bool m_held = false;
};
