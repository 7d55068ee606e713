#pragma once

#include "settings/SettingsPage.h"

class PlainButton;
class RowLabels;
class SettingsView;

/// The File Tray page: the tray's settings, and how many entries it holds now, with ways to show
/// its folder and to empty it.
class FileTrayPage : public SettingsPage {
    Q_OBJECT
public:
    explicit FileTrayPage(SettingsView& view, QWidget* parent = nullptr);

    RowLabels& countLabels() const { return *m_count; }
    PlainButton& showButton() const { return *m_show; }
    PlainButton& clearButton() const { return *m_clear; }

private:
    QWidget* makeContentsRow();
    /// Shows the tray's folder selected in the file manager.
    void revealTrayFolder();
    void clearFileTray();

    SettingsView& m_view;
    RowLabels* m_count = nullptr;
    PlainButton* m_show = nullptr;
    PlainButton* m_clear = nullptr;
};
