#pragma once

#include "core/Scheduler.h"
#include "settings/FocusRing.h"

#include <QAbstractSlider>

class SettingsTheme;

/// The settings slider: positions 0…maximum (a `StepRange`'s indices), a thin track filled with the
/// accent up to a round knob. Pressing anywhere on the track takes the knob there and drags it.
/// It never moves by the mouse wheel, which goes on to scroll the page. Arrow keys, Page Up/Down,
/// Home and End move it when it has the focus. Without tracking, keys move it as a drag does: the
/// knob follows every step (`sliderMoved`), and the value is taken once, when the key is let go
/// (at the end of an auto-repeated run) or when the slider loses the focus.
class StepSlider : public QAbstractSlider {
    Q_OBJECT
public:
    /// `scheduler` times the wait for a repeat after a key is let go.
    StepSlider(SettingsTheme& theme, Scheduler& scheduler, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    /// Where the knob's centre stands at `position`, in this widget.
    double knobCentre(int position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// The span the knob's centre travels.
    double travelLeft() const;
    double travelRight() const;
    int positionAt(double x) const;
    /// Where `action` takes the knob from where it stands.
    int positionAfter(SliderAction action) const;
    void endKeyRun();

    SettingsTheme& m_theme;
    Scheduler& m_scheduler;
    FocusRing m_focusRing;
    /// The key that started the keyboard run in progress (a key held without tracking); 0 for none.
    int m_runKey = 0;
    /// The end of the run, once its key is let go, unless a repeat of the key follows.
    TaskHandle m_runEnd;
    quint64 m_releasedAt = 0;
};
