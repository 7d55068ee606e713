/*
 * The ghost animates its progress from 1 toward 0; each frame repaints it and, once the animation
 * has settled, schedules the widget's deletion.
 */
#include "facets/CardGhost.h"

#include <QPainter>

#include <algorithm>

CardGhost::CardGhost(const QPixmap& picture, QPointF anchor, double endScale, Scheduler& scheduler,
                     const Animation& animation, QWidget* parent)
    : QWidget(parent),
      m_picture(picture),
      m_anchor(anchor),
      m_endScale(endScale),
      m_progress(scheduler, 1.0, [this] { frame(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_progress.set(0.0, animation);
}

double CardGhost::opacity() const { return std::clamp(m_progress.value(), 0.0, 1.0); }

// Progress 1 gives full size and 0 gives endScale; with endScale 0.9, progress 0.5 gives 0.95.
double CardGhost::scale() const { return m_endScale + (1 - m_endScale) * m_progress.value(); }

void CardGhost::frame()
{
    update();
    if (m_progress.isSettled())
        deleteLater();
}

void CardGhost::paintEvent(QPaintEvent*)
{
    if (opacity() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity());
    // Translating to the anchor, scaling and translating back keeps the anchor fixed while the
    // picture shrinks.
    painter.translate(m_anchor);
    painter.scale(scale(), scale());
    painter.translate(-m_anchor);
    painter.drawPixmap(QPointF(0, 0), m_picture);
}
