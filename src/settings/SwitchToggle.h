#pragma once

#include "controls/FocusRing.h"

#include <QAbstractButton>

class SettingsTheme;

/// The small switch: a capsule track, filled with the accent while on, and a white knob. Clicks
/// and Space flip it and emit `clicked(bool)`; `setChecked` (used to show the stored value)
/// emits no click.
class SwitchToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchToggle(SettingsTheme& theme, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    SettingsTheme& m_theme;
    FocusRing m_focusRing;
};
