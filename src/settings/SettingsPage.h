#pragma once

#include <QWidget>

class QVBoxLayout;

/// A page of the settings window: a column of section headers and cards, 18 pixels apart, a header
/// 7 pixels above the card it names. A control of the page that is disabled or hidden while it has
/// the focus leaves the focus on the page, which shows no ring and acts on no key.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

protected:
    void addHeader(QWidget* header);
    void addCard(QWidget* card);
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    /// True while the window's focus is on a control of this page that is disabled or hidden.
    bool focusIsOnAControlThatLeft() const;
    void addElement(QWidget* element, int gapAbove);

    QVBoxLayout* m_column;
    bool m_afterHeader = false;
};
