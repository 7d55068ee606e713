#include "island/NowPlayingScrubber.h"

#include "core/DurationText.h"
#include "island/HeroBackdrop.h"
#include "paint/BlurPainting.h"
#include "paint/Colors.h"
#include "paint/Fonts.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedClip.h"
#include "paint/TextDrawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double trackHeight = 5;
constexpr double knobResting = 9;
constexpr double knobDragged = 12;
constexpr double knobEase = 0.15;
/// The focus ring circles the knob with this much room on each side.
constexpr double ringMargin = 4;
/// An arrow key moves the position by 5 s, Page Up and Down by 30 s.
constexpr int arrowStep = 5000;
constexpr int pageKeyStep = 30000;

const Animation knobAnimation = EasedCurve{EasedCurve::Curve::easeOut, knobEase};

QPainterPath circle(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

/// `seconds` in whole milliseconds, within 0…`limit`; 0 when it is no number.
int milliseconds(double seconds, int limit)
{
    if (!std::isfinite(seconds))
        return 0;
    return static_cast<int>(std::clamp(std::round(seconds * 1000), 0.0, double(limit)));
}

} // namespace

NowPlayingScrubber::NowPlayingScrubber(Scheduler& scheduler, std::function<double()> elapsedNow, QWidget* parent)
    : GestureSlider(scheduler, parent),
      m_elapsedNow(std::move(elapsedNow)),
      m_shownProgress(scheduler, 0.0, [this] { update(); }),
      m_knobDiameter(scheduler, knobResting, [this] { update(); })
{
    // A click leaves the focus where it was (the island takes none); Tab may bring it here.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Position"));
    setTracking(false);
    setRange(0, 0);
    setSingleStep(arrowStep);
    setPageStep(pageKeyStep);
    connect(this, &QAbstractSlider::sliderPressed, this, &NowPlayingScrubber::held);
    connect(this, &QAbstractSlider::sliderMoved, this, &NowPlayingScrubber::moved);
    connect(this, &QAbstractSlider::sliderReleased, this, &NowPlayingScrubber::letGo);
}

QFont NowPlayingScrubber::timeFont(const QPaintDevice* device) { return Fonts::ui(9, Fonts::Weight::regular, device); }

double NowPlayingScrubber::progress(double elapsed, double duration)
{
    if (!(duration > 0) || !std::isfinite(elapsed))
        return 0;
    return std::clamp(elapsed / duration, 0.0, 1.0);
}

std::optional<double> NowPlayingScrubber::dragFractionAt(double x, double left, double width, double duration)
{
    // A bar of no width has no fraction to give (and dividing by it would make one up).
    if (!(duration > 0) || !(width > 0) || !std::isfinite(x) || !std::isfinite(width))
        return std::nullopt;
    return std::clamp((x - left) / width, 0.0, 1.0);
}

void NowPlayingScrubber::place(const QRectF& bar, const QRectF& elapsedText, const QRectF& durationText)
{
    const QRect area = bar.united(elapsedText).united(durationText).toAlignedRect().adjusted(-reach, -reach, reach, 4);
    setGeometry(area);
    const QPointF origin = area.topLeft();
    m_bar = bar.translated(-origin);
    m_elapsedText = elapsedText.translated(-origin);
    m_durationText = durationText.translated(-origin);
    update();
}

void NowPlayingScrubber::sync(double duration)
{
    m_duration = duration;
    // As long as a slider can count; a stream's unknown length is none.
    setMaximum(milliseconds(duration, INT_MAX));
    if (maximum() == 0)
        dropKnob(); // nothing left to drag through
    if (!isSliderDown())
        setValue(milliseconds(m_elapsedNow(), maximum()));
    syncProgress();
    update();
}

std::optional<double> NowPlayingScrubber::heldFraction() const
{
    if (!isSliderDown() || maximum() == 0)
        return std::nullopt;
    return double(sliderPosition()) / maximum();
}

QString NowPlayingScrubber::elapsedLabel() const
{
    if (heldFraction())
        return durationText(sliderPosition() / 1000.0);
    return durationText(m_elapsedNow());
}

QString NowPlayingScrubber::durationLabel() const { return durationText(m_duration); }

void NowPlayingScrubber::syncProgress(const Animation& animation)
{
    const std::optional<double> held = heldFraction();
    const double target = held ? *held : progress(m_elapsedNow(), m_duration);
    if (isAnimated(animation))
        m_shownProgress.set(target, animation);
    else if (target != m_shownProgress.target() || !m_shownProgress.isSettled())
        m_shownProgress.jump(target);
}

int NowPlayingScrubber::positionAt(double x) const
{
    const auto fraction = dragFractionAt(x, m_bar.left(), m_bar.width(), m_duration);
    if (!fraction)
        return sliderPosition();
    return static_cast<int>(std::lround(*fraction * maximum()));
}

void NowPlayingScrubber::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_bar.contains(event->position())) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton && maximum() == 0) {
        event->accept(); // the bar is pressed, but there is nothing to seek in
        return;
    }
    GestureSlider::mousePressEvent(event);
}

void NowPlayingScrubber::mouseReleaseEvent(QMouseEvent* event)
{
    // The knob is let go where the pointer is let go.
    if (isSliderDown() && event->button() == Qt::LeftButton)
        setSliderPosition(positionAt(event->position().x()));
    GestureSlider::mouseReleaseEvent(event);
}

void NowPlayingScrubber::held()
{
    m_knobDiameter.set(knobDragged, knobAnimation);
    // The knob glides to where it was picked up; it follows every later move at once.
    m_gliding = true;
    syncProgress(knobAnimation);
}

void NowPlayingScrubber::moved()
{
    syncProgress(std::exchange(m_gliding, false) ? knobAnimation : Animation{});
    update();
}

void NowPlayingScrubber::dropKnob()
{
    if (!isSliderDown())
        return;
    m_knobDiameter.jump(knobResting);
    m_dropping = true;
    setSliderDown(false);
    m_dropping = false;
}

void NowPlayingScrubber::hideEvent(QHideEvent* event)
{
    // The card going (its track gone, the island closing) takes the knob out of the hand.
    dropKnob();
    GestureSlider::hideEvent(event);
}

void NowPlayingScrubber::letGo()
{
    m_gliding = false;
    if (maximum() > 0 && !m_dropping)
        emit seekRequested(sliderPosition() / 1000.0);
    m_knobDiameter.set(knobResting, knobAnimation);
    syncProgress(knobAnimation);
    update();
}

void NowPlayingScrubber::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(*event);
    GestureSlider::focusInEvent(event);
}

void NowPlayingScrubber::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut();
    GestureSlider::focusOutEvent(event);
}

void NowPlayingScrubber::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill's glow must not spill past the card's rounded corner.
    const QRectF card = parentWidget() ? QRectF(parentWidget()->rect()).translated(-QPointF(pos())) : QRectF(rect());
    ScopedClip clip(painter, continuousRoundedRect(card, HeroBackdrop::cornerRadius));
    const QRectF area = m_bar;
    const double middle = area.center().y();
    const double fraction = m_shownProgress.value();
    const double filled = std::max(0.0, area.width() * fraction);

    painter.fillPath(capsule(QRectF(area.left(), middle - trackHeight / 2, area.width(), trackHeight)), white(0.22));
    if (filled > 0) {
        const QPainterPath fill = capsule(QRectF(area.left(), middle - trackHeight / 2, filled, trackHeight));
        // A new width every second: kept, each would be drawn once.
        paintShadow(painter, fill, white(0.55), 5, {}, nullptr);
        painter.fillPath(fill, Qt::white);
    }
    const double knob = m_knobDiameter.value();
    const QPainterPath knobShape = circle(QRectF(area.left() + filled - knob / 2, middle - knob / 2, knob, knob));
    // The knob moves on with the fill, to a new place within the device's pixels.
    paintShadow(painter, knobShape, black(0.35), 2, {0, 1}, nullptr);
    painter.fillPath(knobShape, Qt::white);
    if (m_focusRing.isShown(*this)) {
        const QRectF knobBox = knobShape.boundingRect();
        FocusRing::paint(painter, circle(knobBox.adjusted(-ringMargin, -ringMargin, ringMargin, ringMargin)),
                         palette().color(QPalette::Highlight));
    }

    drawMonoDigits(painter, m_elapsedText, elapsedLabel(), timeFont(this), white(0.55), Qt::AlignLeft | Qt::AlignVCenter);
    drawMonoDigits(painter, m_durationText, durationLabel(), timeFont(this), white(0.55),
                   Qt::AlignRight | Qt::AlignVCenter);
}
