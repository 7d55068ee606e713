#pragma once

#include <QWidget>

class QVBoxLayout;

/// A page of the settings window: a column of section headers and cards, 18 pixels apart, a header
/// 7 pixels above the card it names.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

protected:
    void addHeader(QWidget* header);
    void addCard(QWidget* card);

private:
    void addElement(QWidget* element, int gapAbove);

    QVBoxLayout* m_column;
    bool m_afterHeader = false;
};
