/*
 * Draws the shortcut as a fixed-size pill whose size hint follows the text it shows.
 * `showShortcut` stores the display text with Linux key names, and `setRecording` switches the
 * shown text to a prompt. Both ask for a new layout and a redraw.
 */
#include "settings/ShortcutPill.h"

#include "controllers/ShortcutText.h"
#include "paint/Fonts.h"
#include "paint/RoundedShapes.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QPainter>

#include <cmath>

ShortcutPill::ShortcutPill(SettingsTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme)
{
    // The pill only displays; clicks reach the control beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void ShortcutPill::showShortcut(const QString& text)
{
    m_shortcut = ShortcutText::withLinuxNames(text);
    // The size hint depends on the shown text, so the layout must be told it may have changed.
    updateGeometry();
    update();
}

void ShortcutPill::setRecording(bool recording)
{
    m_recording = recording;
    updateGeometry();
    update();
}

QString ShortcutPill::shownText() const { return m_recording ? QStringLiteral("Press keys\u2026") : m_shortcut; }

QFont ShortcutPill::textFont() const
{
    return Fonts::ui(SettingsMetrics::pillTextSize, Fonts::Weight::semibold, this);
}

QSize ShortcutPill::sizeHint() const
{
    const TextMetrics metrics(textFont(), this);
    const Insets& padding = SettingsMetrics::pillPadding;
    // A stored text of any length stays on one line; a very long one is cut short.
    const double text = std::min(metrics.horizontalAdvance(singleLineText(shownText())), 220.0);
    return {static_cast<int>(std::ceil(text + padding.horizontal())),
            static_cast<int>(std::ceil(metrics.height() + padding.vertical()))};
}

void ShortcutPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QHPalette& colors = m_theme.palette();
    const QPainterPath shape =
        continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), SettingsMetrics::pillRadius);
    painter.fillPath(shape, colors.field);
    painter.strokePath(shape, QPen(colors.border, 1));
    // The prompt is drawn in the accent while recording, and the stored shortcut in the palette's
    // text colour otherwise.
    drawTextLine(painter, SettingsMetrics::pillPadding.inset(rect()), shownText(), textFont(),
                 m_recording ? m_theme.accent() : colors.text, Qt::ElideRight, Qt::AlignCenter);
}
