#pragma once

#include "settings/SettingsPage.h"

class PlainButton;
class SettingsView;
class ShortcutPill;

/// The Quick Note page: the feature's switch and its shortcut (recorded from a real key press),
/// the editing settings and where notes are written.
class QuickNotePage : public SettingsPage {
    Q_OBJECT
public:
    explicit QuickNotePage(SettingsView& view, QWidget* parent = nullptr);

    ShortcutPill& pill() const { return *m_pill; }
    PlainButton& recordButton() const { return *m_record; }

private:
    QWidget* makeShortcutRow();
    QWidget* makeFormatRow();

    SettingsView& m_view;
    ShortcutPill* m_pill = nullptr;
    PlainButton* m_record = nullptr;
};
