/*
 * Sizes and paints a themed button whose only content is its title. The size hint is the title's
 * text advance in the button font plus the fixed button padding, and `setTitle` asks the layout
 * for that hint again. Painting fills a rounded shape, darkens it while pressed, strokes it, then
 * draws the title and the focus ring. The theme's `changed` signal repaints the button, and the
 * focus events update the ring's state before the base class handles them.
 */
#include "settings/PlainButton.h"

#include "paint/Colors.h"
#include "paint/Fonts.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedOpacity.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QPainter>

#include <cmath>

PlainButton::PlainButton(SettingsTheme& theme, const QString& title, Kind kind, QWidget* parent)
    : QAbstractButton(parent), m_theme(theme), m_kind(kind), m_title(title)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // `qOverload<>` picks the argument-less `update()` among QWidget's overloads, so the
    // connection compiles and every theme change repaints the button in the new palette.
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void PlainButton::setTitle(const QString& title)
{
    // An unchanged title returns early, which spares a relayout and a repaint.
    if (title == m_title)
        return;
    m_title = title;
    // The width follows the title, so the layout must be told that the size hint changed.
    updateGeometry();
    update();
}

QFont PlainButton::titleFont() const
{
    return Fonts::ui(SettingsMetrics::buttonTextSize, Fonts::Weight::medium, this);
}

QSize PlainButton::sizeHint() const
{
    const TextMetrics metrics(titleFont(), this);
    const Insets& padding = SettingsMetrics::buttonPadding;
    // Both sides are rounded up so the text never gets clipped. For example, a 40.3-pixel title
    // with 20 pixels of horizontal padding gives ceil(60.3) = 61.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_title) + padding.horizontal())),
            static_cast<int>(std::ceil(metrics.height() + padding.vertical()))};
}

void PlainButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QHPalette& colors = m_theme.palette();
    // Dimmed only when it is itself disabled: under the reset confirmation the whole page is
    // disabled, and it should keep its look there.
    ScopedOpacity dimmed(painter, testAttribute(Qt::WA_ForceDisabled) ? SettingsMetrics::disabledOpacity : 1.0);
    // The stroke is centred on the outline and shown whole.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(box, SettingsMetrics::buttonRadius);
    painter.fillPath(shape, colors.field);
    // The pressed overlay goes on top of the field fill: translucent white on dark, translucent
    // black on light.
    if (isDown())
        painter.fillPath(shape, m_theme.isDark() ? white(0.08) : black(0.06));
    painter.strokePath(shape, QPen(colors.border, 1));
    // The title is drawn inside the padded rect and never elided, because the fixed size comes
    // from the size hint, which already holds the whole title.
    drawTextLine(painter, SettingsMetrics::buttonPadding.inset(rect()), m_title, titleFont(),
                 m_kind == Kind::destructive ? colors.red : colors.text, Qt::ElideNone, Qt::AlignCenter);
    // The ring is painted last, so it lies over the border stroke.
    if (m_focusRing.isShown(*this))
        FocusRing::paint(painter, shape, m_theme.accent());
}

void PlainButton::focusInEvent(QFocusEvent* event)
{
    // The ring takes the focus event before the base handler runs.
    m_focusRing.focusIn(*event);
    QAbstractButton::focusInEvent(event);
}

void PlainButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut();
    QAbstractButton::focusOutEvent(event);
}
