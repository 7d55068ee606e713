/*
 * Places the animated island size at the top centre of the panel and calls onFrame whenever the
 * drawn rectangle changes: on every size tick, and directly for a new radius alone or a new panel
 * width.
 */
#include "island/IslandFrame.h"

IslandFrame::IslandFrame(Scheduler& scheduler, double panelWidth, const QSizeF& size, double radius,
                         std::function<void()> onFrame)
    : m_size(scheduler, size, [this] {
          if (m_onFrame)
              m_onFrame();
      }),
      m_panelWidth(panelWidth),
      m_radius(radius),
      m_onFrame(std::move(onFrame))
{
}

void IslandFrame::setTarget(const QSizeF& size, double radius)
{
    const bool radiusChanged = radius != m_radius;
    m_radius = radius;
    // An unchanged size target starts no animation, so a new radius alone reports its frame below.
    if (size != m_size.target())
        m_size.set(size);
    else if (radiusChanged && m_onFrame)
        m_onFrame();
}

void IslandFrame::setPanelWidth(double width)
{
    if (width == m_panelWidth)
        return;
    m_panelWidth = width;
    if (m_onFrame)
        m_onFrame();
}

QRectF IslandFrame::rectOf(const QSizeF& size) const
{
    // Centres horizontally: a panel 400 wide and an island 200 wide give x = 100.
    return {(m_panelWidth - size.width()) * 0.5, 0, size.width(), size.height()};
}
