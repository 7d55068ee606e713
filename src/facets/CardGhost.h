#pragma once

#include "core/Animated.h"
#include "core/Animation.h"

#include <QPixmap>
#include <QPointF>
#include <QWidget>

class Scheduler;

/// The picture of a card that was replaced, fading out and shrinking about its top centre with
/// the animation of the change, then gone. It takes no mouse event.
class CardGhost : public QWidget {
    Q_OBJECT
public:
    /// `anchor` is the card's top centre in the picture's coordinates.
    CardGhost(const QPixmap& picture, QPointF anchor, double endScale, Scheduler& scheduler,
              const Animation& animation, QWidget* parent = nullptr);

    /// 1 as it starts … 0 when gone.
    double progress() const { return m_progress.value(); }
    double opacity() const;
    double scale() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void frame();

    QPixmap m_picture;
    QPointF m_anchor;
    double m_endScale;
    Animated<double> m_progress;
};
