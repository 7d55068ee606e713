#pragma once

#include "controls/FocusRing.h"
#include "settings/SettingsSection.h"

#include <QAbstractButton>

class SettingsTheme;

/// One section in the sidebar: its symbol and title, on the accent in white while selected. The
/// whole row takes clicks; it has no hover look.
class SidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    SidebarRow(SettingsTheme& theme, SettingsSection section, QWidget* parent = nullptr);

    SettingsSection section() const { return m_section; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    /// True while the row draws its focus ring (it has the focus from the keyboard).
    bool showsFocusRing() const { return m_focusRing.isShown(*this); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QFont titleFont() const;

    SettingsTheme& m_theme;
    SettingsSection m_section;
    bool m_selected = false;
    FocusRing m_focusRing;
};
