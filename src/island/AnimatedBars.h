#pragma once

#include "core/Timeline.h"

#include <QList>
#include <QPointer>
#include <QRectF>

class QPainter;
class QWidget;
class Scheduler;

/// The little equaliser: a row of white capsules that bounce while something plays and rest
/// low and dim while it is paused. Drawn by its host widget at `rect()`; while playing it asks
/// the host to repaint that rectangle alone every 0.05 s, and only while the host is visible.
///
/// Bar i at reference time t (seconds since 1 January 2001) is a full-height capsule squashed
/// about its centre to f = |sin(0.7·i + 3·t)|·0.72 + 0.28 while playing (white 0.95), to 0.3
/// while paused (white 0.4).
class AnimatedBars {
public:
    struct Style {
        int count = 0;
        double barWidth = 0;
        double maxHeight = 0;
        double gap = 0;

        /// The bars' frame: all the bars side by side, `maxHeight` high.
        QSizeF size() const;
    };
    /// The collapsed island's five bars and the card's three.
    static constexpr Style collapsedStyle{5, 2.5, 15, 2.5};
    static constexpr Style cardStyle{3, 2.5, 11, 2};
    static constexpr double period = 0.05;

    AnimatedBars(Scheduler& scheduler, Style style, QWidget* host);
    AnimatedBars(const AnimatedBars&) = delete;
    AnimatedBars& operator=(const AnimatedBars&) = delete;

    const Style& style() const { return m_style; }
    QSizeF size() const { return m_style.size(); }

    /// Where the host draws the bars (its own coordinates; the frame's size is `size()`).
    void setRect(const QRectF& rect);
    QRectF rect() const { return m_rect; }

    void setPlaying(bool playing);
    bool isPlaying() const { return m_playing; }
    /// True while the bars are animating (playing and the host visible).
    bool isAnimating() const { return m_clock.isActive(); }

    /// Draws the bars at the scheduler's present reference time.
    void paint(QPainter& painter) const;

    /// The vertical scale of bar `index` at reference time `t`.
    static double scale(int index, double t, bool playing);
    /// Each bar's capsule, as squashed at `t`, inside `frame`.
    static QList<QRectF> barRects(const Style& style, const QRectF& frame, double t, bool playing);

private:
    void repaint();

    Scheduler& m_scheduler;
    const Style m_style;
    QPointer<QWidget> m_host;
    QRectF m_rect;
    bool m_playing = false;
    Timeline m_clock;
};
