#pragma once

#include "controls/FocusRing.h"

#include <QComboBox>
#include <QHash>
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
    /// Stored values that are not offered but do what an offered one does (alias -> offered
    /// value): such a value shows as that option.
    void setAliases(const QHash<QString, QString>& aliases);
    void showValue(const QString& value);
    /// The stored value of the option at `index`.
    QString valueAt(int index) const;
    /// What choosing the option at `index` stores over `stored`: `stored` itself when it is an
    /// alias of that option, so a value that does the same is kept as it is.
    QString valueChosen(int index, const QString& stored) const;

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
    QHash<QString, QString> m_aliases;
};
