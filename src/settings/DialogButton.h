#pragma once

#include "controls/FocusRing.h"

#include <QAbstractButton>

class SettingsTheme;

/// A button of the reset confirmation: Cancel (text on the field colour, stroked) or the
/// destructive one (white on red). Its title is plain text.
class DialogButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { cancel, destructive };

    DialogButton(SettingsTheme& theme, const QString& title, Kind kind, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    /// True while the button draws its focus ring (it has the focus from the keyboard).
    bool showsFocusRing() const { return m_focusRing.isShown(*this); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QFont titleFont() const;

    SettingsTheme& m_theme;
    QString m_title;
    Kind m_kind;
    FocusRing m_focusRing;
};
