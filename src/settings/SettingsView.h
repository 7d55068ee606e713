#pragma once

#include "model/ViewEnvironment.h"
#include "settings/SettingsSection.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

class ColorSchemeSource;
class ResetConfirmation;
class SettingsDetail;
class SettingsModel;
class SettingsPermissions;
class SettingsSidebar;
class SettingsTheme;
class SettingsToast;
class ShortcutRecorder;

/// The settings window's content: the sidebar of sections beside the detail area with the chosen
/// section's page; over both, while asked for, the reset confirmation; over everything the toast.
/// It keeps the window's state (the section, the two permission states, whether the reset
/// confirmation shows, the toast, the shortcut recorder) and follows the desktop's colour scheme
/// and the stored accent at once. Built once per window and kept while the window is hidden.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(const ViewEnvironment& environment, ColorSchemeSource& scheme, QWidget* parent = nullptr);
    ~SettingsView() override;

    const ViewEnvironment& environment() const { return m_environment; }
    SettingsModel& settings() const { return m_environment.settings; }
    SettingsTheme& theme() const { return *m_theme; }
    ShortcutRecorder& recorder() const { return *m_recorder; }
    SettingsToast& toast() const { return *m_toast; }
    SettingsSidebar& sidebar() const { return *m_sidebar; }
    SettingsDetail& detail() const { return *m_detail; }
    ResetConfirmation& resetConfirmation() const { return *m_resetConfirmation; }
    SettingsPermissions& permissions() const { return *m_permissions; }

    SettingsSection section() const { return m_section; }
    void setSection(SettingsSection section);
    /// The page of `section`, built when first needed.
    QWidget* page(SettingsSection section);

    bool confirmReset() const { return m_confirmReset; }
    void setConfirmReset(bool shown);
    /// Resets every setting, closes the confirmation and says so.
    void resetAllSettings();

    void showToast(const QString& message);
    /// Ends a shortcut recording in progress.
    void stopRecording();

signals:
    void sectionChanged(SettingsSection section);
    void confirmResetChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Toasts a failing write of the settings, when no other view has told the user of it yet.
    void tellWriteFailure();
    QWidget* makePage(SettingsSection section);
    /// The sidebar inside an area that scrolls it where the window is too short for it.
    QWidget* scrollingSidebar();
    void openResetConfirmation();
    /// Hides the confirmation and gives the focus back to the control that had it before it
    /// opened (none when that one is gone).
    void closeResetConfirmation();

    ViewEnvironment m_environment;
    SettingsTheme* m_theme;
    ShortcutRecorder* m_recorder;
    SettingsPermissions* m_permissions;
    QWidget* m_mainRow;
    SettingsSidebar* m_sidebar;
    SettingsDetail* m_detail;
    ResetConfirmation* m_resetConfirmation;
    SettingsToast* m_toast;
    QMap<SettingsSection, QWidget*> m_pages;

    SettingsSection m_section = SettingsSection::general;
    bool m_confirmReset = false;
    QPointer<QWidget> m_focusBeforeReset;
};
