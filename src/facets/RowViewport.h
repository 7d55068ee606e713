#pragma once

#include "core/FrameClient.h"

#include <QPointer>
#include <QWidget>

class FrameTicker;
class RowViewportIndicator;
class Scheduler;

/// The part of a facet card that shows a list taller than the card can hold: rows are its
/// children, placed by the facet at their place in the whole list less `offset()`, and clipped
/// to it. The wheel (or a touchpad) moves the offset; a thin bar at the right edge shows where
/// the view is while the list overflows. It takes no focus and draws nothing else.
///
/// Wheel steps are gathered until the next frame of the scheduler's frame ticker and move the
/// offset once: a free-spinning wheel or a touchpad's kinetic scrolling sends hundreds a second,
/// more than the rows can be laid out for, and none of them may wait behind the others.
class RowViewport : public QWidget, private FrameClient {
    Q_OBJECT
public:
    /// Points moved by one notch of a mouse wheel: about three rows.
    static constexpr double wheelStep = 96;

    explicit RowViewport(Scheduler& scheduler, QWidget* parent = nullptr);
    ~RowViewport() override;

    /// The height of the whole list; the offset is kept within it.
    void setContentHeight(double height);
    double contentHeight() const { return m_contentHeight; }
    /// How far down the list the view is, in points, within [0, `mostOffset()`].
    double offset() const { return m_offset; }
    double mostOffset() const;
    void setOffset(double offset);
    /// Scrolls the least that brings the part of the list from `top` to `bottom` into view; a
    /// part taller than the view shows its top.
    void reveal(double top, double bottom);

signals:
    /// The offset moved.
    void scrolled();
    /// The wheel moved the offset (after `scrolled`): whatever the list kept in view is let go.
    void wheeled();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<double> frame(double now) override;
    void clampOffset();
    void placeIndicator();

    Scheduler& m_scheduler;
    QPointer<FrameTicker> m_ticker;
    RowViewportIndicator* m_indicator;
    double m_contentHeight = 0;
    double m_offset = 0;
    /// Points the wheel moved since the last frame, downwards positive.
    double m_pendingWheel = 0;
};
