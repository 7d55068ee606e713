/*
 * Sizes, places and paints the equaliser bars for a host widget. A timeline bound to the host's
 * visibility runs only while playing and asks the host to repaint the bars' rectangle each period.
 * Painting reads the scheduler's reference time, so every repaint draws the current phase.
 */
#include "island/AnimatedBars.h"

#include "core/ReferenceDate.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedPainterState.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
constexpr double phaseStep = 0.7;
constexpr double rate = 3;
constexpr double amplitude = 0.72;
constexpr double base = 0.28;
constexpr double restingScale = 0.3;
constexpr double playingOpacity = 0.95;
constexpr double restingOpacity = 0.4;
} // namespace

// A negative count counts as none. The collapsed style is 5·2.5 + 4·2.5 = 22.5 wide and 15 high.
QSizeF AnimatedBars::Style::size() const
{
    const int bars = std::max(count, 0);
    return {bars * barWidth + std::max(bars - 1, 0) * gap, maxHeight};
}

AnimatedBars::AnimatedBars(Scheduler& scheduler, Style style, QWidget* host)
    : m_scheduler(scheduler),
      m_style(style),
      m_host(host),
      m_clock(scheduler, period, [this](double) { repaint(); })
{
    m_clock.followVisibilityOf(host);
}

void AnimatedBars::setRect(const QRectF& rect)
{
    if (rect == m_rect)
        return;
    // The old rectangle is repainted before the move so the bars' previous place is cleared, then
    // the new one is repainted.
    repaint();
    m_rect = rect;
    repaint();
}

void AnimatedBars::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    // Paused bars rest: nothing runs until the music does.
    m_clock.setStarted(playing);
    repaint();
}

double AnimatedBars::scale(int index, double t, bool playing)
{
    if (!playing)
        return restingScale;
    // Bar 0 at t = 0 gives 0.28, the lowest; the highest is 0.72 + 0.28 = 1, full height.
    return std::abs(std::sin(index * phaseStep + t * rate)) * amplitude + base;
}

// These rectangles have the same heights and centres that `paint` produces by squashing the
// full-height capsules.
QList<QRectF> AnimatedBars::barRects(const Style& style, const QRectF& frame, double t, bool playing)
{
    QList<QRectF> bars;
    const double middle = frame.center().y();
    for (int i = 0; i < style.count; ++i) {
        const double height = style.maxHeight * scale(i, t, playing);
        const double left = frame.left() + i * (style.barWidth + style.gap);
        bars.append(QRectF(left, middle - height / 2, style.barWidth, height));
    }
    return bars;
}

void AnimatedBars::paint(QPainter& painter) const
{
    const double t = referenceNow(m_scheduler);
    const QColor color = white(m_playing ? playingOpacity : restingOpacity);
    const double middle = m_rect.center().y();
    ScopedPainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = 0; i < m_style.count; ++i) {
        // The full-height capsule squashed about its centre, so its round ends flatten as it shrinks.
        const QRectF bar(m_rect.left() + i * (m_style.barWidth + m_style.gap), m_rect.top(), m_style.barWidth,
                         m_style.maxHeight);
        const double f = scale(i, t, m_playing);
        painter.save();
        painter.translate(0, middle);
        painter.scale(1, f);
        painter.translate(0, -middle);
        painter.drawPath(capsule(bar));
        painter.restore();
    }
}

void AnimatedBars::repaint()
{
    // The rectangle is rounded outward and grown by one pixel to cover antialiased edges. Nothing
    // is asked once the host is gone or before a rectangle is set.
    if (m_host && !m_rect.isEmpty())
        m_host->update(m_rect.toAlignedRect().adjusted(-1, -1, 1, 1));
}
