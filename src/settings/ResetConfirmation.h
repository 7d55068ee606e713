#pragma once

#include <QWidget>

class DialogButton;
class SettingsTheme;
class TextBlock;

/// The confirmation laid over the whole window before every setting is reset: a dimmed backdrop
/// and a card with a warning, Cancel and Reset. A click on the backdrop outside the card cancels;
/// a click on the card away from its buttons does nothing. No key is bound to either button.
class ResetConfirmation : public QWidget {
    Q_OBJECT
public:
    explicit ResetConfirmation(SettingsTheme& theme, QWidget* parent = nullptr);

    QWidget& card() const { return *m_card; }
    DialogButton& cancelButton() const { return *m_cancel; }
    DialogButton& resetButton() const { return *m_reset; }
    TextBlock& title() const { return *m_title; }
    TextBlock& explanation() const { return *m_explanation; }
    /// True while one of its buttons has the focus from the keyboard.
    bool showsFocusRing() const;

signals:
    void cancelled();
    void confirmed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeCard();

    SettingsTheme& m_theme;
    QWidget* m_card;
    TextBlock* m_title;
    TextBlock* m_explanation;
    DialogButton* m_cancel;
    DialogButton* m_reset;
    bool m_pressedOutside = false;
};
