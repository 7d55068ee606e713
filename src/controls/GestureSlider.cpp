#include "controls/GestureSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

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

GestureSlider::GestureSlider(Scheduler& scheduler, QWidget* parent) : QAbstractSlider(parent), m_scheduler(scheduler)
{
    setOrientation(Qt::Horizontal);
}

void GestureSlider::mousePressEvent(QMouseEvent* event)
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

void GestureSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    event->accept();
    setSliderPosition(positionAt(event->position().x()));
}

void GestureSlider::mouseReleaseEvent(QMouseEvent* event)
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

void GestureSlider::wheelEvent(QWheelEvent* event)
{
    // A value changes only by a gesture on the slider; the wheel scrolls what holds it.
    event->ignore();
}

int GestureSlider::positionAfter(SliderAction action) const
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

void GestureSlider::keyPressEvent(QKeyEvent* event)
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

void GestureSlider::keyReleaseEvent(QKeyEvent* event)
{
    // An auto-repeated key comes as releases and presses in turn, each marked as a repeat; the
    // run ends with the real release.
    if (m_runKey != 0 && event->key() == m_runKey && !event->isAutoRepeat()) {
        event->accept();
        // WORKAROUND: Qt on X11 tells a repeat from a real release by the press that comes with
        // it, at the same time; when that press has not arrived yet, the release looks real. The
        // run ends only when no such press follows.
        m_releasedAt = event->timestamp();
        m_runEnd = m_scheduler.after(keyRepeatGrace, [this] { endKeyRun(); }, this);
        return;
    }
    QAbstractSlider::keyReleaseEvent(event);
}

void GestureSlider::endKeyRun()
{
    m_runEnd.cancel();
    m_runKey = 0;
    // Without tracking, the value is taken here, once, where the keys left the knob.
    setSliderDown(false);
    update();
}

void GestureSlider::focusOutEvent(QFocusEvent* event)
{
    if (m_runKey != 0)
        endKeyRun();
    QAbstractSlider::focusOutEvent(event);
}
