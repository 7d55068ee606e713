/*
 * Draws a push button for the reset confirmation in one of two looks, sizes it from its title and
 * repaints it whenever the theme changes. `sizeHint` and `paintEvent` both take `titleFont`, so
 * the measured text and the drawn text match. `paintEvent` fills a rounded shape, darkens it while
 * the button is held and draws the focus ring, which the focus handlers switch on and off.
 */
#include "settings/DialogButton.h"

#include "paint/Colors.h"
#include "paint/Fonts.h"
#include "paint/RoundedShapes.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QPainter>

#include <cmath>

DialogButton::DialogButton(SettingsTheme& theme, const QString& title, Kind kind, QWidget* parent)
    : QAbstractButton(parent), m_theme(theme), m_title(title), m_kind(kind)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // `qOverload` picks the no-argument `update`, so the theme's signal can repaint the button
    // directly.
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

QFont DialogButton::titleFont() const
{
    return Fonts::ui(SettingsMetrics::dialogButtonTextSize, Fonts::Weight::semibold, this);
}

QSize DialogButton::sizeHint() const
{
    const TextMetrics metrics(titleFont(), this);
    const double padding = SettingsMetrics::dialogButtonPadding;
    // The width is the title's advance plus the padding on both sides, rounded up: a title 70.3
    // wide with a padding of 8 asks for ceil(86.3) = 87 pixels.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_title) + 2 * padding)),
            static_cast<int>(std::ceil(metrics.height() + 2 * padding))};
}

void DialogButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QHPalette& colors = m_theme.palette();
    const bool cancel = m_kind == Kind::cancel;
    // Only the Cancel look is stroked. Its box is inset by half a pixel so the 1-pixel border
    // falls inside the widget and is not clipped at its edge.
    const QRectF box = cancel ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    const QPainterPath shape = continuousRoundedRect(box, SettingsMetrics::dialogButtonRadius);
    painter.fillPath(shape, cancel ? colors.field : colors.red);
    if (cancel)
        painter.strokePath(shape, QPen(colors.border, 1));
    // The 10% black wash is laid over the fill and the border, so both kinds darken the same way
    // while held.
    if (isDown())
        painter.fillPath(shape, black(0.1));
    drawTextLine(painter, rect(), m_title, titleFont(), cancel ? colors.text : QColor(Qt::white), Qt::ElideRight,
                 Qt::AlignCenter);
    // The ring is painted last, so it sits above the title and the pressed wash.
    if (m_focusRing.isShown(*this))
        FocusRing::paint(painter, shape, m_theme.accent());
}

void DialogButton::focusInEvent(QFocusEvent* event)
{
    // The ring gets the event before the base handler runs, so it can decide from the event
    // whether to show.
    m_focusRing.focusIn(*event);
    QAbstractButton::focusInEvent(event);
}

void DialogButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut();
    QAbstractButton::focusOutEvent(event);
}
