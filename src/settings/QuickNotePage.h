#pragma once

#include "settings/SettingsPage.h"
#include "settings/SettingsPageContext.h"

class PlainButton;
class ShortcutPill;
class ShortcutRecorder;

/// The Quick Note page: the feature's switch and its shortcut (recorded from a real key press),
/// the editing settings and where notes are written.
class QuickNotePage : public SettingsPage {
    Q_OBJECT
public:
    QuickNotePage(const SettingsPageContext& context, ShortcutRecorder& recorder, QWidget* parent = nullptr);

    ShortcutPill& pill() const { return *m_pill; }
    PlainButton& recordButton() const { return *m_record; }

private:
    QWidget* makeShortcutRow();
    QWidget* makeFormatRow();

    SettingsPageContext m_context;
    ShortcutRecorder& m_recorder;
    ShortcutPill* m_pill = nullptr;
    PlainButton* m_record = nullptr;
};
