#pragma once

#include "controls/GestureSlider.h"
#include "controls/FocusRing.h"

class SettingsTheme;

/// The settings slider: positions 0…maximum (a `StepRange`'s indices), a thin track filled with the
/// accent up to a round knob, which takes the focus from a click or Tab and rings it from the
/// keyboard. It moves as every `GestureSlider` does: pressed anywhere, or by keys as by a drag.
class StepSlider : public GestureSlider {
    Q_OBJECT
public:
    /// `scheduler` times the wait for a repeat after a key is let go.
    StepSlider(SettingsTheme& theme, Scheduler& scheduler, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    /// Where the knob's centre stands at `position`, in this widget.
    double knobCentre(int position) const;

protected:
    int positionAt(double x) const override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// The span the knob's centre travels.
    double travelLeft() const;
    double travelRight() const;

    SettingsTheme& m_theme;
    FocusRing m_focusRing;
};
