#pragma once

#include <QGraphicsEffect>
#include <QPainterPath>
#include <QWidget>

#include <functional>

/// Draws a widget (with everything in it) at an opacity, clipped to a shape with soft edges: how
/// island content fades in and out. Qt clips a widget that has an effect only to the bounding
/// rectangle of its parent's mask, which would let content show beside the island's ears and
/// below its rounded corners while it fades; this effect applies the island's own outline.
class ContentFadeEffect : public QGraphicsEffect {
public:
    /// An effect for `widget`, which it is then set on.
    explicit ContentFadeEffect(QWidget* widget);
    ~ContentFadeEffect() override;

    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    /// The shape to clip to, in the coordinates of the widget's parent; none draws unclipped.
    std::function<QPainterPath()> clip;

protected:
    void draw(QPainter* painter) override;

private:
    QWidget* m_widget;
    double m_opacity = 1;
};
