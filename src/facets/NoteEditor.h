#pragma once

#include "core/Subscription.h"

#include <QPlainTextEdit>

class NoteController;

/// The quick-note editor: plain text only, bound both ways to the notes controller's draft.
/// Return (also the keypad's Enter, held or not, with any modifier but Shift) saves and inserts
/// nothing; Shift+Return breaks the line. Only the user's edits write the draft: a draft the
/// controller changes (a save empties it, a stored draft comes back) is shown without being
/// written back, so it causes no typing reaction and no autosave.
class NoteEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NoteEditor(NoteController& controller, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showDraft(const QString& draft);
    void userEdited();

    NoteController& m_controller;
    bool m_showingDraft = false;
    Subscription m_draft;
};
