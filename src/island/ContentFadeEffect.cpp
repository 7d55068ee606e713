#include "island/ContentFadeEffect.h"

#include <QPainter>

#include <algorithm>

ContentFadeEffect::ContentFadeEffect(QWidget* widget) : QGraphicsEffect(widget), m_widget(widget) {}

ContentFadeEffect::~ContentFadeEffect() = default;

void ContentFadeEffect::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void ContentFadeEffect::draw(QPainter* painter)
{
    if (!(m_opacity > 0))
        return;
    // The widget is drawn once into a pixmap and that is blended: drawn directly, each child would
    // take the opacity on its own and overlaps would show.
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    if (clip) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(clip().translated(-m_widget->pos()), Qt::IntersectClip);
    }
    painter->setOpacity(m_opacity);
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
