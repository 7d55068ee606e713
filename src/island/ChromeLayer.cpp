/*
 * Forwards each repaint, with its painter and exposed region, to the Paint callback it was built
 * with; pointer input passes through.
 */
#include "island/ChromeLayer.h"

#include <QPaintEvent>
#include <QPainter>

ChromeLayer::ChromeLayer(Paint paint, QWidget* parent) : QWidget(parent), m_paint(std::move(paint))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

ChromeLayer::~ChromeLayer() = default;

void ChromeLayer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    m_paint(painter, event->region());
}
