#pragma once

#include <QPointer>
#include <QWidget>

class QScrollBar;
class SettingsTheme;

/// A thin scroll indicator laid over the trailing (or, for a horizontal bar, the bottom) edge of a
/// scrolling area, so the content keeps its full size: it mirrors the area's own (hidden) scroll
/// bar and moves it when dragged or clicked. Shown only while there is something to scroll.
class OverlayScrollBar : public QWidget {
    Q_OBJECT
public:
    OverlayScrollBar(SettingsTheme& theme, QScrollBar& bar, QWidget* parent = nullptr);

    /// Its thickness across the direction it scrolls in.
    static constexpr int barWidth = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool isHorizontal() const;
    /// The indicator's length along the direction it scrolls in.
    double length() const;
    /// A position along that direction.
    double along(const QPointF& point) const;
    /// The rectangle running from `start` for `extent` along that direction, `thickness` thick,
    /// against the far edge.
    QRectF band(double start, double extent, double thickness) const;
    QRectF thumbRect() const;
    void follow();

    SettingsTheme& m_theme;
    QPointer<QScrollBar> m_bar;
    bool m_hovered = false;
    bool m_dragging = false;
    double m_dragOffset = 0;
};
