#pragma once

#include "controls/FocusRing.h"

#include <QAbstractButton>

class SettingsTheme;

/// One accent colour to choose: a 30-pixel disc, with a checkmark and a ring around it while it is
/// the stored accent. Only the disc takes clicks. The ring is always laid out, so selecting never
/// moves anything.
class AccentSwatch : public QAbstractButton {
    Q_OBJECT
public:
    AccentSwatch(SettingsTheme& theme, const QString& hex, QWidget* parent = nullptr);

    QString hex() const { return m_hex; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    SettingsTheme& m_theme;
    QString m_hex;
    bool m_selected = false;
    FocusRing m_focusRing;
};
