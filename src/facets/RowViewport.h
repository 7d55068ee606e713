#pragma once

#include <QWidget>

class RowViewportIndicator;

/// The part of a facet card that shows a list taller than the card can hold: rows are its
/// children, placed by the facet at their place in the whole list less `offset()`, and clipped
/// to it. The wheel (or a touchpad) moves the offset; a thin bar at the right edge shows where
/// the view is while the list overflows. It takes no focus and draws nothing else.
class RowViewport : public QWidget {
    Q_OBJECT
public:
    /// Points moved by one notch of a mouse wheel: about three rows.
    static constexpr double wheelStep = 96;

    explicit RowViewport(QWidget* parent = nullptr);

    /// The height of the whole list; the offset is kept within it.
    void setContentHeight(double height);
    double contentHeight() const { return m_contentHeight; }
    /// How far down the list the view is, in points, within [0, `mostOffset()`].
    double offset() const { return m_offset; }
    double mostOffset() const;
    void setOffset(double offset);

signals:
    /// The offset moved.
    void scrolled();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clampOffset();
    void placeIndicator();

    RowViewportIndicator* m_indicator;
    double m_contentHeight = 0;
    double m_offset = 0;
};
