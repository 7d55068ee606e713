/*
 * Keeps a scroll offset for a list taller than the view, and a thin bar at the right edge that
 * shows the offset's place. Content height, resizes and explicit offsets are all kept within [0,
 * mostOffset()]. A move made through setOffset or clampOffset emits scrolled. setOffset also
 * re-places the bar; after clampOffset the caller re-places it. Wheel input is only summed into
 * m_pendingWheel and wakes the frame ticker, and frame() later applies the whole sum in one step,
 * emitting wheeled if the offset moved.
 */
#include "facets/RowViewport.h"

#include "core/FrameTicker.h"
#include "core/Scheduler.h"
#include "facets/RowViewportIndicator.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// The bar's width, and its gap from the right, top and bottom edges, in points.
constexpr double indicatorWidth = 3;
constexpr double indicatorInset = 1;
} // namespace

RowViewport::RowViewport(Scheduler& scheduler, QWidget* parent)
    : QWidget(parent),
      m_scheduler(scheduler),
      m_ticker(&scheduler.frameTicker()),
      m_indicator(new RowViewportIndicator(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_indicator->hide();
}

RowViewport::~RowViewport()
{
    // The ticker is held through a QPointer, so if it is already gone nothing is asked of it;
    // otherwise the viewport leaves its clients before it is destroyed.
    if (m_ticker)
        m_ticker->remove(this);
}

// With content 300 and height 200 the offset may reach 100; content no taller than the view gives
// 0.
double RowViewport::mostOffset() const { return std::max(0.0, m_contentHeight - height()); }

void RowViewport::setContentHeight(double height)
{
    // A negative height counts as an empty list.
    m_contentHeight = std::max(0.0, height);
    clampOffset();
    placeIndicator();
}

void RowViewport::setOffset(double offset)
{
    // A non-finite offset goes to the top, then the value is clamped: 150 with mostOffset 100
    // becomes 100. An unchanged result returns early, so scrolled is emitted only for real moves.
    const double clamped = std::clamp(std::isfinite(offset) ? offset : 0.0, 0.0, mostOffset());
    if (clamped == m_offset)
        return;
    m_offset = clamped;
    placeIndicator();
    emit scrolled();
}

void RowViewport::reveal(double top, double bottom)
{
    // A part as tall as the view or taller, or one starting above it, goes to the top. For
    // example, with a view of 200 at offset 50, a part from 240 to 280 lies below the view, so the
    // offset becomes 80 and the part's bottom meets the view's bottom.
    if (bottom - top >= height() || top < m_offset)
        setOffset(top);
    else if (bottom > m_offset + height())
        setOffset(bottom - height());
}

void RowViewport::clampOffset()
{
    // This only ever lowers the offset, after the content or the view shrank, and it leaves the
    // bar alone; both callers re-place the bar after it.
    if (m_offset > mostOffset()) {
        m_offset = mostOffset();
        emit scrolled();
    }
}

void RowViewport::wheelEvent(QWheelEvent* event)
{
    // A touchpad reports points; a wheel reports notches of 120.
    const double delta =
        !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 120.0 * wheelStep;
    // With nothing to scroll or no movement, ignoring the event lets the parent take the wheel.
    if (delta == 0 || mostOffset() <= 0) {
        event->ignore();
        return;
    }
    event->accept();
    // Only gathered here: the next frame moves the offset by all that came before it.
    m_pendingWheel -= delta;
    if (m_ticker)
        m_ticker->wake(this, m_scheduler.now());
}

std::optional<double> RowViewport::frame(double)
{
    // The sum is read and cleared in one step, so any steps that arrive after this frame count
    // toward the next one.
    const double moved = std::exchange(m_pendingWheel, 0.0);
    if (moved != 0) {
        const double before = m_offset;
        setOffset(m_offset + moved);
        // A wheel at the end of the list moves nothing and so emits nothing.
        if (m_offset != before)
            emit wheeled();
    }
    return std::nullopt;
}

void RowViewport::resizeEvent(QResizeEvent*)
{
    clampOffset();
    placeIndicator();
}

void RowViewport::placeIndicator()
{
    // Half a point of slack keeps the bar hidden when the content exceeds the view only by
    // rounding. It also keeps the divisions below away from a zero content height.
    const bool overflows = m_contentHeight > height() + 0.5;
    m_indicator->setVisible(overflows);
    if (!overflows)
        return;
    m_indicator->setGeometry(QRectF(width() - indicatorWidth - indicatorInset, indicatorInset, indicatorWidth,
                                    height() - 2 * indicatorInset)
                                 .toAlignedRect());
    // Raised above the rows, which are also children and are placed after it.
    m_indicator->raise();
    // Offset 100, height 200 and content 400 give start 0.25 and length 0.5.
    m_indicator->setSpan(m_offset / m_contentHeight, height() / m_contentHeight);
}
