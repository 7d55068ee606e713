/*
 * Draws and times the settings window's toast. `showToast` sets the text, starts a fade of
 * `m_opacity` towards 1 and schedules `hide`, which fades it back to 0. `paintEvent` reads the
 * animated opacity and lays the dot and text out inside `pillRect`, so the pill's size follows the
 * text.
 */
#include "settings/SettingsToast.h"

#include "paint/Colors.h"
#include "paint/Fonts.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedOpacity.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {
const EasedCurve fade{EasedCurve::Curve::easeOut, SettingsMetrics::toastFade};
constexpr double sideMargin = 26;
} // namespace

SettingsToast::SettingsToast(SettingsTheme& theme, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_scheduler(scheduler), m_opacity(scheduler, 0.0, this)
{
    // The widget covers the whole view but lets every click through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void SettingsToast::showToast(const QString& message)
{
    // Cancelling the pending hide before scheduling a new one makes the hold count from the latest
    // call, so a second toast during the hold restarts the hold.
    m_hideTask.cancel();
    m_message = message;
    // `m_text` is kept apart from `m_message`: `hide` clears only the message, so the text still
    // shows while the pill fades out.
    m_text = message;
    m_opacity.set(1.0, fade);
    update();
    m_hideTask = m_scheduler.after(SettingsMetrics::toastHold, [this] { hide(); }, this);
}

void SettingsToast::hide()
{
    m_message.reset();
    m_opacity.set(0.0, fade);
}

QFont SettingsToast::messageFont() const
{
    return Fonts::ui(SettingsMetrics::toastTextSize, Fonts::Weight::medium, this);
}

QRectF SettingsToast::pillRect() const
{
    const TextMetrics metrics(messageFont(), this);
    const Insets& padding = SettingsMetrics::toastPadding;
    const double chrome = padding.horizontal() + SettingsMetrics::toastDot + SettingsMetrics::toastSpacing;
    // The text width is capped so the pill stays inside the side margins; in a 400-pixel-wide
    // widget the text gets at most 348 pixels minus the chrome.
    const double textWidth = std::min(metrics.horizontalAdvance(singleLineText(m_text)), width() - 2 * sideMargin - chrome);
    const QSizeF size(std::ceil(chrome + textWidth), std::ceil(metrics.height() + padding.vertical()));
    // Centred horizontally, with the pill's bottom edge `toastBottom` above the widget's bottom.
    return {(width() - size.width()) / 2, height() - SettingsMetrics::toastBottom - size.height(), size.width(),
            size.height()};
}

void SettingsToast::paintEvent(QPaintEvent*)
{
    const double opacity = m_opacity.value();
    // Nothing is drawn while fully faded or before any message has been shown.
    if (opacity <= 0 || m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ScopedOpacity faded(painter, opacity);

    const QRectF pill = pillRect();
    const QPainterPath shape = continuousRoundedRect(pill, SettingsMetrics::toastRadius);
    QColor fill = colorFromHex(QStringLiteral("#141416"));
    fill.setAlphaF(0.92);
    painter.fillPath(shape, fill);
    painter.strokePath(shape, QPen(white(0.14), 0.5));

    const Insets& padding = SettingsMetrics::toastPadding;
    const double dot = SettingsMetrics::toastDot;
    const QPointF centre(pill.left() + padding.leading + dot / 2, pill.center().y());
    const QColor accent = m_theme.accent();
    // The dot's glow: its own colour fading out over the shadow's radius.
    const double glow = dot / 2 + 2 * SettingsMetrics::toastGlowRadius;
    QRadialGradient gradient(centre, glow);
    QColor inner = accent, outer = accent;
    inner.setAlphaF(0.75);
    outer.setAlphaF(0);
    // The first stop sits at the dot's edge as a fraction of the glow radius. For example, a dot
    // of 8 and a glow radius of 6 give `glow` = 4 + 12 = 16 and a stop at 0.25, so the glow fades
    // from 0.75 alpha at the dot's rim to clear.
    gradient.setColorAt(dot / 2 / glow, inner);
    gradient.setColorAt(1, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, glow, glow);
    painter.setBrush(accent);
    painter.drawEllipse(centre, dot / 2, dot / 2);

    const double textLeft = pill.left() + padding.leading + dot + SettingsMetrics::toastSpacing;
    // The text box runs from after the dot and spacing to the trailing padding, matching the
    // chrome counted in `pillRect`.
    drawTextLine(painter, QRectF(textLeft, pill.top(), pill.right() - padding.trailing - textLeft, pill.height()),
                 m_text, messageFont(), Qt::white);
}
