#pragma once

#include <QWidget>

class QVBoxLayout;
class SettingsTheme;

/// A card: its rows stacked without spacing on a rounded rectangle filled with the palette's card
/// colour, with the border stroked along the edge and clipped to it, so half of it shows. It
/// spans the page's width and is as tall as its rows.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(SettingsTheme& theme, QWidget* parent = nullptr);

    /// Adds a row below the others.
    void addRow(QWidget* row);
    /// Adds a row, with the line between rows above it when it is not the first.
    void addRowAfterDivider(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsTheme& m_theme;
    QVBoxLayout* m_rows;
};

/// The line between two rows of a card: one pixel of the palette's divider colour, the card's
/// full width.
class RowDivider : public QWidget {
    Q_OBJECT
public:
    explicit RowDivider(SettingsTheme& theme, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsTheme& m_theme;
};
