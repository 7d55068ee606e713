#pragma once

#include <QWidget>

class SettingsTheme;

/// The reset confirmation's card: a rounded rectangle of the palette's card colour with a
/// one-pixel border, no shadow. It takes every click that its buttons do not.
class ResetDialogCard : public QWidget {
    Q_OBJECT
public:
    explicit ResetDialogCard(SettingsTheme& theme, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SettingsTheme& m_theme;
};
