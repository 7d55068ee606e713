#pragma once

#include "settings/SettingsSection.h"

#include <QList>
#include <QWidget>

class SettingsTheme;
class SidebarRow;

/// The sidebar: the application's icon, name and version, then one row per section. A click on a
/// row emits `sectionChosen`; the view decides which row shows as selected.
class SettingsSidebar : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSidebar(SettingsTheme& theme, QWidget* parent = nullptr);

    void showSelected(SettingsSection section);
    SidebarRow* row(SettingsSection section) const;

signals:
    void sectionChosen(SettingsSection section);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader();

    SettingsTheme& m_theme;
    QList<SidebarRow*> m_rows;
};

/// The application's icon: the one the application object carries, or else a drawing of the
/// island on a dark tile with its glow in the accent.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    explicit AppIconView(SettingsTheme& theme, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsTheme& m_theme;
};
