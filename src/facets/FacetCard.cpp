/*
 * Draws the black rounded card that hosts one facet view, with a caret diamond pointing up at the
 * facet's tab. The card owns the view by reparenting it and passes on the view's height-change
 * signal. Its height comes from the view's `heightForWidth` plus the padding and the top gap.
 * `placeView` runs on each resize and places the view inside that padding, widened by the view's
 * contents margins.
 */
#include "facets/FacetCard.h"

#include "facets/FacetGeometry.h"
#include "facets/FacetView.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedClip.h"

#include <QPainter>

#include <cmath>

namespace G = FacetGeometry::Card;
using FacetGeometry::Row::cardGap;

FacetCard::FacetCard(IslandFacet facet, FacetView* view, QWidget* parent)
    : QWidget(parent), m_facet(facet), m_view(view)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The view becomes the card's child, so it is destroyed with the card.
    view->setParent(this);
    connect(view, &FacetView::naturalHeightChanged, this, &FacetCard::naturalHeightChanged);
    view->show();
}

void FacetCard::setCaretOffset(double offset)
{
    // Setting the same offset again skips the repaint.
    if (offset == m_caretOffset)
        return;
    m_caretOffset = offset;
    update();
}

int FacetCard::heightForWidth(int width) const
{
    const QMargins overdraw = m_view->contentsMargins();
    // The view's width is the card's width less 30 points of padding, plus its overdraw margins.
    // For a 360-wide card with 4-point margins on each side, that is 330 + 8 = 338. The card's
    // height is then 9 + 14 + 14 plus the view's height.
    const int inner = int(std::lround(width - G::leading - G::trailing)) + overdraw.left() + overdraw.right();
    return int(std::lround(cardGap + G::top + G::bottom)) + m_view->heightForWidth(inner);
}

QRectF FacetCard::cardRect() const { return {0, cardGap, double(width()), height() - cardGap}; }

QRectF FacetCard::caretFrame() const
{
    const QRectF card = cardRect();
    // The frame's top is at 9 - 3 = 6, so the 12-point caret pokes 3 points above the card's edge
    // and hangs 9 points over the card.
    return {card.center().x() + m_caretOffset - G::caretSide / 2, card.top() - G::caretRise, G::caretSide,
            G::caretSide};
}

void FacetCard::resizeEvent(QResizeEvent*) { placeView(); }

void FacetCard::placeView()
{
    // The view's contents margins are room it draws in beyond the card's padding.
    const QMargins overdraw = m_view->contentsMargins();
    // With a 4-point left margin the view starts at x 11 instead of 15.
    const int left = int(std::lround(G::leading)) - overdraw.left();
    const int top = int(std::lround(cardGap + G::top)) - overdraw.top();
    const int width = this->width() - int(std::lround(G::leading + G::trailing)) + overdraw.left() + overdraw.right();
    m_view->setGeometry(left, top, width, m_view->heightForWidth(width));
}

void FacetCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = continuousRoundedRect(cardRect(), G::radius);
    painter.fillPath(card, Qt::black);
    painter.strokePath(card, QPen(white(0.1), G::borderWidth));

    // A black diamond with a faint edge, its points cut flat by the rounded square it sits in,
    // covering the card's edge where it rises above it.
    const QRectF frame = caretFrame();
    // The clip is set before the rotation, so the cutting rounded square stays axis-aligned while
    // the square drawn inside it turns 45° into a diamond.
    ScopedClip clip(painter, continuousRoundedRect(frame, G::caretRadius));
    painter.translate(frame.center());
    painter.rotate(45);
    const QRectF square(-G::caretSide / 2, -G::caretSide / 2, G::caretSide, G::caretSide);
    // The black fill covers the card's border stroke wherever the caret overlaps it.
    painter.fillRect(square, Qt::black);
    painter.setPen(QPen(white(0.1), G::borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(square);
}
