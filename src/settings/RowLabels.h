#pragma once

#include <QWidget>

class SettingsTheme;
class TextBlock;

/// The two lines of a row's labels: the title (13, text colour) over the subtitle (11, secondary),
/// one pixel apart, each breaking onto further lines when the row is too narrow. Takes no clicks.
class RowLabels : public QWidget {
    Q_OBJECT
public:
    RowLabels(SettingsTheme& theme, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    TextBlock& title() const { return *m_title; }
    TextBlock& subtitle() const { return *m_subtitle; }

private:
    TextBlock* m_title;
    TextBlock* m_subtitle;
};
