#pragma once

#include "controls/FocusRing.h"

#include <QAbstractButton>

class SettingsTheme;

/// A small button that draws only its label: the title in a rounded rectangle filled with the
/// palette's field colour and stroked with its border. The destructive kind writes its title in
/// red. Disabled, it is drawn dimmed and takes no clicks. Its title is plain text.
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { neutral, destructive };

    PlainButton(SettingsTheme& theme, const QString& title, Kind kind = Kind::neutral, QWidget* parent = nullptr);

    /// The title, shown as written (an "&" is an ampersand, no mnemonic).
    void setTitle(const QString& title);
    QString title() const { return m_title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QFont titleFont() const;

    SettingsTheme& m_theme;
    Kind m_kind;
    QString m_title;
    FocusRing m_focusRing;
};
