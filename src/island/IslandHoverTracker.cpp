/*
 * Turns pointer positions, presses and area changes into hover reports: each change recomputes
 * both areas' state in evaluate and compares it with the stored state.
 */
#include "island/IslandHoverTracker.h"

#include "island/PassthroughHostingView.h"

#include <utility>

void IslandHoverTracker::setAreas(const QRectF& island, const QRectF& catcher)
{
    // Unchanged areas skip evaluation, so repeated refreshes report nothing.
    if (island == m_island && catcher == m_catcher)
        return;
    m_island = island;
    m_catcher = catcher;
    evaluate();
}

void IslandHoverTracker::pointerMoved(std::optional<QPointF> position)
{
    m_pointer = position;
    evaluate();
}

void IslandHoverTracker::pressed()
{
    if (m_inIsland)
        m_held = true;
}

void IslandHoverTracker::released()
{
    // Clears the hold and re-evaluates only if a hold was set.
    if (std::exchange(m_held, false))
        evaluate();
}

bool IslandHoverTracker::isPointerOutsideIsland() const
{
    return !m_pointer || !PassthroughHostingView::islandHit(*m_pointer, m_island);
}

void IslandHoverTracker::evaluate()
{
    // A hold counts as inside the island wherever the pointer is, even off the panel.
    const bool inIsland = m_held || (m_pointer && PassthroughHostingView::islandHit(*m_pointer, m_island));
    const bool inCatcher = m_pointer && PassthroughHostingView::islandHit(*m_pointer, m_catcher);
    const bool enteredCatcher = inCatcher && !m_inCatcher;
    // Leaving the catcher outside the island reports leaving even though the island state did not
    // change.
    const bool leftCatcherOutside = !inCatcher && m_inCatcher && !inIsland;
    const bool islandChanged = inIsland != m_inIsland;
    m_inIsland = inIsland;
    m_inCatcher = inCatcher;
    // Told after the state is stored: a report may change the areas and come back here.
    if (enteredCatcher && catcherEntered)
        catcherEntered();
    if (islandChanged) {
        if (islandHover)
            islandHover(inIsland);
    } else if (leftCatcherOutside && islandHover) {
        islandHover(false);
    }
}
