#pragma once

#include "settings/SettingsPage.h"

class PlainButton;
class RowLabels;
class SettingsView;

/// The Clipboard page: the history's settings, and how many entries it holds now with a way to
/// empty it at once.
class ClipboardPage : public SettingsPage {
    Q_OBJECT
public:
    explicit ClipboardPage(SettingsView& view, QWidget* parent = nullptr);

    RowLabels& countLabels() const { return *m_count; }
    PlainButton& clearButton() const { return *m_clear; }

private:
    QWidget* makeClearRow();
    /// Empties the history; the clipboard and the history's own bookkeeping stay as they are.
    void clearHistory();

    SettingsView& m_view;
    RowLabels* m_count = nullptr;
    PlainButton* m_clear = nullptr;
};
