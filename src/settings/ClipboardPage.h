#pragma once

#include "settings/SettingsPage.h"
#include "settings/SettingsPageContext.h"

class PlainButton;
class RowLabels;

/// The Clipboard page: the history's settings, and how many entries it holds now with a way to
/// empty it at once.
class ClipboardPage : public SettingsPage {
    Q_OBJECT
public:
    explicit ClipboardPage(const SettingsPageContext& context, QWidget* parent = nullptr);

    RowLabels& countLabels() const { return *m_count; }
    PlainButton& clearButton() const { return *m_clear; }

private:
    QWidget* makeClearRow();
    /// Empties the history; the clipboard and the history's own bookkeeping stay as they are.
    void clearHistory();

    SettingsPageContext m_context;
    RowLabels* m_count = nullptr;
    PlainButton* m_clear = nullptr;
};
