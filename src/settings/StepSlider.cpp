/*
 * Paints a GestureSlider as a full-width track, an accent fill up to the knob and a round knob
 * with a soft shadow. Positions and x coordinates are mapped along the span the knob's centre
 * travels, half a knob in from each edge: knobCentre for painting and positionAt, the override of
 * GestureSlider's hook, for pointer input. Painting uses sliderPosition rather than value, so the
 * knob follows a drag even when tracking is off. The widget repaints on every theme change.
 */
#include "settings/StepSlider.h"

#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

StepSlider::StepSlider(SettingsTheme& theme, Scheduler& scheduler, QWidget* parent)
    : GestureSlider(scheduler, parent), m_theme(theme)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize StepSlider::sizeHint() const { return {200, static_cast<int>(SettingsMetrics::sliderHeight)}; }

QSize StepSlider::minimumSizeHint() const { return {60, static_cast<int>(SettingsMetrics::sliderHeight)}; }

double StepSlider::travelLeft() const { return SettingsMetrics::sliderKnob / 2; }

double StepSlider::travelRight() const { return width() - SettingsMetrics::sliderKnob / 2; }

double StepSlider::knobCentre(int position) const
{
    const int span = maximum() - minimum();
    // A range with a single position puts the knob at the left end instead of dividing by zero.
    const double fraction = span > 0 ? static_cast<double>(position - minimum()) / span : 0.0;
    return travelLeft() + fraction * (travelRight() - travelLeft());
}

int StepSlider::positionAt(double x) const
{
    const double travel = travelRight() - travelLeft();
    // Clamping maps a pointer beyond either end to the first or last position. Example: width 200
    // and a knob 20 wide give a travel of 10…190; x = 100 gives 0.5, which over 0…10 rounds to 5.
    const double fraction = travel > 0 ? std::clamp((x - travelLeft()) / travel, 0.0, 1.0) : 0.0;
    return minimum() + static_cast<int>(std::lround(fraction * (maximum() - minimum())));
}

void StepSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_theme.isDark();
    const double middle = height() / 2.0;
    const double knobX = knobCentre(sliderPosition());

    // The track spans the whole width; the knob's edge meets its ends.
    const QRectF track(0, middle - SettingsMetrics::sliderTrackHeight / 2, width(), SettingsMetrics::sliderTrackHeight);
    painter.fillPath(capsule(track), dark ? white(0.16) : black(0.1));
    QRectF filled = track;
    // The fill ends at the knob's centre, so the knob covers its rounded end.
    filled.setRight(knobX);
    painter.fillPath(capsule(filled), m_theme.accent());

    const double knob = SettingsMetrics::sliderKnob;
    const QRectF knobRect(knobX - knob / 2, middle - knob / 2, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(black(dark ? 0.3 : 0.16));
    // The shadow is a disc half a pixel larger all round and half a pixel lower, drawn first so
    // the knob covers all of it but a rim.
    painter.drawEllipse(knobRect.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    // A held knob takes its own fill, in light and dark alike.
    painter.setBrush(isSliderDown() ? colorFromHex(QStringLiteral("#F0F0F0"))
                                    : (dark ? colorFromHex(QStringLiteral("#E9E9EB")) : QColor(Qt::white)));
    painter.drawEllipse(knobRect);

    if (m_focusRing.isShown(*this)) {
        QPainterPath ring;
        // The ring follows the knob, not the track.
        ring.addEllipse(knobRect);
        FocusRing::paint(painter, ring, m_theme.accent());
    }
}

void StepSlider::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(*event);
    GestureSlider::focusInEvent(event);
}

void StepSlider::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut();
    GestureSlider::focusOutEvent(event);
}
