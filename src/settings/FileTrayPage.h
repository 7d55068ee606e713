#pragma once

#include "settings/SettingsPage.h"
#include "settings/SettingsPageContext.h"

class PlainButton;
class RowLabels;

/// The File Tray page: the tray's settings, and how many entries it holds now, with ways to show
/// its folder and to empty it.
class FileTrayPage : public SettingsPage {
    Q_OBJECT
public:
    explicit FileTrayPage(const SettingsPageContext& context, QWidget* parent = nullptr);

    RowLabels& countLabels() const { return *m_count; }
    PlainButton& showButton() const { return *m_show; }
    PlainButton& clearButton() const { return *m_clear; }

private:
    QWidget* makeContentsRow();
    /// Shows the tray's folder selected in the file manager.
    void revealTrayFolder();
    void clearFileTray();

    SettingsPageContext m_context;
    RowLabels* m_count = nullptr;
    PlainButton* m_show = nullptr;
    PlainButton* m_clear = nullptr;
};
