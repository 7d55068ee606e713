#pragma once

#include "controls/FocusRing.h"

#include <QAbstractButton>
#include <QList>
#include <QPair>
#include <QWidget>

class SettingsTheme;

/// One chip of `SegmentedChips`.
class ChipButton : public QAbstractButton {
    Q_OBJECT
public:
    ChipButton(SettingsTheme& theme, const QString& label, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString label() const { return m_label; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QFont labelFont() const;

    SettingsTheme& m_theme;
    QString m_label;
    bool m_selected = false;
    FocusRing m_focusRing;
};

/// A track of chips, one per option (stored value, label); the chip of the stored value is filled
/// with the accent. A click on a chip emits `chosen` with its value, also for the chip already
/// selected; showing the stored value (`showValue`) emits nothing. A value of no option selects
/// no chip.
class SegmentedChips : public QWidget {
    Q_OBJECT
public:
    using Options = QList<QPair<QString, QString>>;

    SegmentedChips(SettingsTheme& theme, const Options& options, QWidget* parent = nullptr);

    void showValue(const QString& value);
    QList<ChipButton*> chips() const { return m_chips; }

signals:
    void chosen(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsTheme& m_theme;
    Options m_options;
    QList<ChipButton*> m_chips;
};
