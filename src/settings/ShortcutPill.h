#pragma once

#include <QString>
#include <QWidget>

class SettingsTheme;

/// The shortcut's pill: the stored display text with the key names Linux desktops use ("Alt+Space"
/// for "⌥ Space"; plain text, never derived from the key code), or "Press keys…" in the accent
/// while a shortcut is being recorded. Takes no input.
class ShortcutPill : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutPill(SettingsTheme& theme, QWidget* parent = nullptr);

    void showShortcut(const QString& text);
    void setRecording(bool recording);
    /// What the pill shows now.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    SettingsTheme& m_theme;
    QString m_shortcut;
    bool m_recording = false;
};
