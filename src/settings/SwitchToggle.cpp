/*
 * Draws a checkable button as a capsule switch of the metric size centred in the widget, with its
 * knob at the right while checked and at the left otherwise. The knob is inset from the track's
 * edge and has a soft shadow. The switch repaints on theme changes and on toggled, and the focus
 * ring, when the FocusRing member reports it shown, traces the track.
 */
#include "settings/SwitchToggle.h"

#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QPainter>

namespace {
constexpr double knobInset = 1.5;
} // namespace

SwitchToggle::SwitchToggle(SettingsTheme& theme, QWidget* parent) : QAbstractButton(parent), m_theme(theme)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
    // toggled fires for setChecked as well as for clicks, so a stored value shown from code
    // redraws the switch.
    connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
}

QSize SwitchToggle::sizeHint() const
{
    return {static_cast<int>(SettingsMetrics::switchWidth), static_cast<int>(SettingsMetrics::switchHeight)};
}

void SwitchToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track keeps its metric size whatever the layout gives the widget and is centred in it,
    // so any extra room is left as a margin.
    const QRectF track = QRectF(QPointF(), QSizeF(SettingsMetrics::switchWidth, SettingsMetrics::switchHeight))
                             .translated((width() - SettingsMetrics::switchWidth) / 2,
                                         (height() - SettingsMetrics::switchHeight) / 2);
    const QPainterPath trackPath = capsule(track);
    const bool dark = m_theme.isDark();
    const bool on = isChecked();
    painter.fillPath(trackPath, on ? m_theme.accent() : (dark ? white(0.16) : black(0.09)));
    // Only the off track gets an outline; the on track is the accent alone.
    if (!on)
        painter.strokePath(trackPath, QPen(dark ? white(0.06) : black(0.06), 1));
    // The darkening overlay is laid over either state's fill.
    if (isDown()) // pressed: the track darkens slightly, as the desktop's switches do
        painter.fillPath(trackPath, black(0.08));

    // The knob's diameter is the track height less both insets: a track 20 high gives a knob 17
    // across.
    const double knob = track.height() - 2 * knobInset;
    // Checked, the knob's right edge sits one inset in from the track's right; unchecked, its left
    // edge sits one inset in from the left.
    const double x = on ? track.right() - knobInset - knob : track.left() + knobInset;
    const QRectF knobRect(x, track.top() + knobInset, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(black(0.12));
    painter.drawEllipse(knobRect.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(dark ? colorFromHex(QStringLiteral("#E9E9EB")) : QColor(Qt::white));
    painter.drawEllipse(knobRect);

    if (m_focusRing.isShown(*this))
        FocusRing::paint(painter, trackPath, m_theme.accent());
}

void SwitchToggle::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(*event);
    QAbstractButton::focusInEvent(event);
}

void SwitchToggle::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut();
    QAbstractButton::focusOutEvent(event);
}
