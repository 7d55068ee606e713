/*
 * The effect draws its source untouched once the card is in place, and otherwise draws a pixmap of
 * it, faded and scaled about the anchor according to the current progress.
 */
#include "facets/CardTransitionEffect.h"

#include <QPainter>

#include <algorithm>

CardTransitionEffect::CardTransitionEffect(QObject* parent) : QGraphicsEffect(parent) {}

void CardTransitionEffect::setProgress(double progress)
{
    // An equal progress skips the repaint.
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

double CardTransitionEffect::opacity() const { return std::clamp(m_progress, 0.0, 1.0); }

// The spring may overshoot: the scale follows it past 1 and back, the opacity stops at 1.
double CardTransitionEffect::scale() const { return m_startScale + (1 - m_startScale) * m_progress; }

void CardTransitionEffect::draw(QPainter* painter)
{
    // With startScale 0.8 and progress 1.1, opacity is 1 but scale is 1.02, so the scaled path
    // still runs.
    if (opacity() >= 1 && scale() == 1) {
        drawSource(painter);
        return;
    }
    if (opacity() <= 0)
        return;
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied into the painter's own opacity, so a faded parent stays faded.
    painter->setOpacity(painter->opacity() * opacity());
    painter->translate(m_anchor);
    painter->scale(scale(), scale());
    painter->translate(-m_anchor);
    painter->drawPixmap(offset, picture);
    painter->restore();
}
