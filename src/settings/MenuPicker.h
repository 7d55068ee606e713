#pragma once

#include "controls/FocusRing.h"

#include <QComboBox>
#include <QList>
#include <QPair>
#include <QString>

class SettingsTheme;

/// The pop-up menu of a picker row: shows the chosen option's label and lists every option when
/// clicked. Options are (stored value, label) pairs. A choice made by the user emits `activated`;
/// showing the stored value (`showValue`) emits nothing, and a value that matches no option shows
/// an empty button. The mouse wheel never changes it; it scrolls the page instead.
class MenuPicker : public QComboBox {
    Q_OBJECT
public:
    using Options = QList<QPair<QString, QString>>;

    explicit MenuPicker(SettingsTheme& theme, QWidget* parent = nullptr);

    /// Replaces the options, keeping the shown value.
    void setOptions(const Options& options);
    void showValue(const QString& value);
    /// The stored value of the option at `index`.
    QString valueAt(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyTheme();

    SettingsTheme& m_theme;
    FocusRing m_focusRing;
    QString m_shownValue;
};
