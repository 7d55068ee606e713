#include "settings/StepSlider.h"

#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

/// What a key does to a horizontal slider, as Qt's own sliders map it.
QAbstractSlider::SliderAction actionForKey(int key, bool rightToLeft)
{
    switch (key) {
    case Qt::Key_Left:
        return rightToLeft ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right:
        return rightToLeft ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_Up:
        return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_Down:
        return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_PageUp:
        return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_PageDown:
        return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_Home:
        return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
        return QAbstractSlider::SliderToMaximum;
    default:
        return QAbstractSlider::SliderNoAction;
    }
}

} // namespace

StepSlider::StepSlider(SettingsTheme& theme, Scheduler& scheduler, QWidget* parent)
    : QAbstractSlider(parent), m_theme(theme), m_scheduler(scheduler)
{
    setOrientation(Qt::Horizontal);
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
    const double fraction = span > 0 ? static_cast<double>(position - minimum()) / span : 0.0;
    return travelLeft() + fraction * (travelRight() - travelLeft());
}

int StepSlider::positionAt(double x) const
{
    const double travel = travelRight() - travelLeft();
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
    filled.setRight(knobX);
    painter.fillPath(capsule(filled), m_theme.accent());

    const double knob = SettingsMetrics::sliderKnob;
    const QRectF knobRect(knobX - knob / 2, middle - knob / 2, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(black(dark ? 0.3 : 0.16));
    painter.drawEllipse(knobRect.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(isSliderDown() ? colorFromHex(QStringLiteral("#F0F0F0"))
                                    : (dark ? colorFromHex(QStringLiteral("#E9E9EB")) : QColor(Qt::white)));
    painter.drawEllipse(knobRect);

    if (m_focusRing.isShown(*this)) {
        QPainterPath ring;
        ring.addEllipse(knobRect);
        FocusRing::paint(painter, ring, m_theme.accent());
    }
}

void StepSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || maximum() == minimum()) {
        event->ignore();
        return;
    }
    event->accept();
    // The pointer takes over a run of keys; its release ends both.
    m_runEnd.cancel();
    m_runKey = 0;
    setSliderDown(true);
    setSliderPosition(positionAt(event->position().x()));
    update();
}

void StepSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    event->accept();
    setSliderPosition(positionAt(event->position().x()));
}

void StepSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isSliderDown() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Without tracking the value is taken here, once, wherever the knob was let go.
    setSliderDown(false);
    update();
}

void StepSlider::wheelEvent(QWheelEvent* event)
{
    // Scrolling over a slider scrolls the page; a setting changes only by a gesture on the slider.
    event->ignore();
}

int StepSlider::positionAfter(SliderAction action) const
{
    const int position = sliderPosition();
    switch (action) {
    case SliderSingleStepAdd:
        return std::min(maximum(), position + singleStep());
    case SliderSingleStepSub:
        return std::max(minimum(), position - singleStep());
    case SliderPageStepAdd:
        return std::min(maximum(), position + pageStep());
    case SliderPageStepSub:
        return std::max(minimum(), position - pageStep());
    case SliderToMinimum:
        return minimum();
    case SliderToMaximum:
        return maximum();
    default:
        return position;
    }
}

void StepSlider::keyPressEvent(QKeyEvent* event)
{
    const SliderAction action = actionForKey(event->key(), isRightToLeft());
    if (hasTracking() || action == SliderNoAction) {
        QAbstractSlider::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_runEnd.isPending()) {
        m_runEnd.cancel();
        const bool repeat = event->key() == m_runKey && event->timestamp() == m_releasedAt;
        if (!repeat)
            endKeyRun(); // the key really was let go: its value is taken before the next run
    }
    if (m_runKey == 0) {
        if (isSliderDown())
            return; // the pointer is dragging the knob
        m_runKey = event->key();
        setSliderDown(true);
    }
    setSliderPosition(positionAfter(action));
    update();
}

void StepSlider::keyReleaseEvent(QKeyEvent* event)
{
    // An auto-repeated key comes as releases and presses in turn, each marked as a repeat; the
    // run ends with the real release.
    if (m_runKey != 0 && event->key() == m_runKey && !event->isAutoRepeat()) {
        event->accept();
        // WORKAROUND: Qt on X11 tells a repeat from a real release by the press that comes with
        // it, at the same time; when that press has not arrived yet, the release looks real. The
        // run ends only when no such press follows.
        m_releasedAt = event->timestamp();
        m_runEnd = m_scheduler.after(
            SettingsMetrics::sliderKeyRepeatGrace, [this] { endKeyRun(); }, this);
        return;
    }
    QAbstractSlider::keyReleaseEvent(event);
}

void StepSlider::endKeyRun()
{
    m_runEnd.cancel();
    m_runKey = 0;
    // Without tracking, the value is taken here, once, where the keys left the knob.
    setSliderDown(false);
    update();
}

void StepSlider::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(*event);
    QAbstractSlider::focusInEvent(event);
}

void StepSlider::focusOutEvent(QFocusEvent* event)
{
    if (m_runKey != 0)
        endKeyRun();
    m_focusRing.focusOut();
    QAbstractSlider::focusOutEvent(event);
}
