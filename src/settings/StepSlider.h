#pragma once

#include "settings/FocusRing.h"

#include <QAbstractSlider>

class SettingsTheme;

/// The settings slider: positions 0…maximum (a `StepRange`'s indices), a thin track filled with the
/// accent up to a round knob. Pressing anywhere on the track takes the knob there and drags it.
/// It never moves by the mouse wheel, which goes on to scroll the page. Arrow keys, Page Up/Down,
/// Home and End move it when it has the focus.
class StepSlider : public QAbstractSlider {
    Q_OBJECT
public:
    explicit StepSlider(SettingsTheme& theme, QWidget* parent = nullptr);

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
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// The span the knob's centre travels.
    double travelLeft() const;
    double travelRight() const;
    int positionAt(double x) const;

    SettingsTheme& m_theme;
    FocusRing m_focusRing;
};
