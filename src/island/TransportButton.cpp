#include "island/TransportButton.h"

#include "paint/BlurPainting.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedOpacity.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

/// How a plain button looks while held down.
constexpr double pressedOpacity = 0.6;
/// The disc's shadow: black, blurred by 5, 2 down; the widget reaches this far past the face.
constexpr double shadowRadius = 5;
constexpr double shadowDrop = 2;
constexpr double shadowReach = 8;
/// The ring around a symbol without a disc follows its face's corners.
constexpr double ringRadius = 7;

QPainterPath disc(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

} // namespace

TransportButton::TransportButton(QWidget* parent) : LabelButton(parent)
{
    // A click leaves the focus where it was (the island takes none); Tab may bring it here.
    setFocusPolicy(Qt::TabFocus);
}

void TransportButton::setDisc(const QColor& color, double shadowOpacity)
{
    m_disc = color;
    m_shadowOpacity = shadowOpacity;
    update();
}

void TransportButton::place(const QRectF& face)
{
    const double reach = m_shadowOpacity > 0 ? shadowReach : 0;
    const QRect area = face.adjusted(-reach, -reach, reach, reach).toAlignedRect();
    setGeometry(area);
    m_face = face.translated(-QPointF(area.topLeft()));
    update();
}

bool TransportButton::hitButton(const QPoint& point) const
{
    if (m_pressedFace)
        return m_pressedFace->translated(-QPointF(pos())).contains(point);
    return m_face.contains(point);
}

void TransportButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_face.contains(event->position()))
        m_pressedFace = m_face.translated(pos());
    LabelButton::mousePressEvent(event);
}

void TransportButton::mouseReleaseEvent(QMouseEvent* event)
{
    LabelButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressedFace.reset();
}

void TransportButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        ScopedOpacity fade(painter, isDown() ? pressedOpacity : 1.0);
        if (m_disc) {
            // Told apart by everything that shapes it: the face, the shadow and the colour.
            const DeviceImage::Key key{m_face, m_shadowOpacity, int(m_disc->rgba())};
            const auto paint = [this](QPainter& target) { paintDisc(target); };
            if (!m_discImage.draw(painter, key, QRectF(rect()), paint))
                paintDisc(painter);
        }
        paintLabel(painter, m_face);
    }
    if (m_focusRing.isShown(*this))
        FocusRing::paint(painter, m_disc ? disc(m_face) : continuousRoundedRect(m_face, ringRadius),
                         palette().color(QPalette::Highlight));
}

void TransportButton::paintDisc(QPainter& painter) const
{
    const QPainterPath shape = disc(m_face);
    if (m_shadowOpacity > 0)
        paintShadow(painter, shape, black(m_shadowOpacity), shadowRadius, {0, shadowDrop});
    painter.fillPath(shape, *m_disc);
}

void TransportButton::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(*event);
    LabelButton::focusInEvent(event);
}

void TransportButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut();
    LabelButton::focusOutEvent(event);
}

void TransportButton::keyPressEvent(QKeyEvent* event)
{
    // Space presses it as Qt's buttons do; Return and Enter act at once, as a default button would.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    LabelButton::keyPressEvent(event);
}
