#pragma once

#include "core/Scheduler.h"

#include <QAbstractSlider>

/// A horizontal slider whose value is taken once per gesture. Pressing on it takes the knob there
/// and drags it; the mouse wheel goes on to what lies beneath. Arrow keys, Page Up/Down, Home and
/// End move it when it has the focus. Without tracking, keys move it as a drag does: the knob
/// follows every step (`sliderMoved`), and the value is taken once, when the key is let go (at the
/// end of an auto-repeated run) or when the slider loses the focus. What it looks like, where the
/// knob stands for a pointer and whether it takes the focus are the subclass's.
class GestureSlider : public QAbstractSlider {
    Q_OBJECT
public:
    /// How long a key that was let go waits for the press of its repeat before its run ends.
    static constexpr double keyRepeatGrace = 0.05;

    /// `scheduler` times the wait for a repeat after a key is let go.
    explicit GestureSlider(Scheduler& scheduler, QWidget* parent = nullptr);

protected:
    /// The position the pointer at `x` (in this widget) takes the knob to.
    virtual int positionAt(double x) const = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// Where `action` takes the knob from where it stands.
    int positionAfter(SliderAction action) const;
    void endKeyRun();

    Scheduler& m_scheduler;
    /// The key that started the keyboard run in progress (a key held without tracking); 0 for none.
    int m_runKey = 0;
    /// The end of the run, once its key is let go, unless a repeat of the key follows.
    TaskHandle m_runEnd;
    quint64 m_releasedAt = 0;
};
