#pragma once

#include <QPointer>
#include <QWidget>

class QScrollBar;
class SettingsTheme;

/// A thin scroll indicator laid over the trailing edge of a scrolling area, so the page keeps its
/// full width: it mirrors the area's own (hidden) vertical scroll bar and moves it when dragged or
/// clicked. Shown only while there is something to scroll.
class OverlayScrollBar : public QWidget {
    Q_OBJECT
public:
    OverlayScrollBar(SettingsTheme& theme, QScrollBar& bar, QWidget* parent = nullptr);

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
    QRectF thumbRect() const;
    void follow();

    SettingsTheme& m_theme;
    QPointer<QScrollBar> m_bar;
    bool m_hovered = false;
    bool m_dragging = false;
    double m_dragOffset = 0;
};
