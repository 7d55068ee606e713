/*
 * A plain-text editor bound both ways to the controller's draft. User edits go from textChanged
 * through userEdited into the draft. Controller changes reach showDraft through the subscription,
 * and m_showingDraft keeps them from being written back. Return saves, and Shift+Return inserts a
 * newline.
 */
#include "facets/NoteEditor.h"

#include "controllers/NoteController.h"
#include "facets/FacetPainting.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

NoteEditor::NoteEditor(NoteController& controller, QWidget* parent) : QPlainTextEdit(parent), m_controller(controller)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::ClickFocus);
    // Tab moves focus instead of inserting a tab character.
    setTabChangesFocus(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    document()->setDocumentMargin(0);
    setFont(FacetPainting::uiFont(13, Fonts::Weight::regular, this));
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Qt::white);
    colors.setColor(QPalette::Highlight, QColor(255, 255, 255, 64));
    colors.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(colors);

    connect(this, &QPlainTextEdit::textChanged, this, &NoteEditor::userEdited);
    m_draft = controller.draft.subscribe([this](const QString& draft) { showDraft(draft); });
}

void NoteEditor::showDraft(const QString& draft)
{
    // A draft equal to the text is usually the user's own edit coming back, so it is skipped to
    // leave the cursor where it is.
    if (toPlainText() == draft)
        return;
    // The controller's own change: shown, never written back.
    m_showingDraft = true;
    setPlainText(draft);
    moveCursor(QTextCursor::End);
    m_showingDraft = false;
}

void NoteEditor::userEdited()
{
    if (m_showingDraft)
        return;
    const QString text = toPlainText();
    // The draft is written only when it differs.
    if (text != m_controller.draft())
        m_controller.draft = text;
}

void NoteEditor::keyPressEvent(QKeyEvent* event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!returnKey) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Return never reaches the base class, so a plain Return inserts no line break.
    event->accept();
    if (event->modifiers() & Qt::ShiftModifier) {
        // A plain line break, as typed text: never the line separator Qt would insert.
        textCursor().insertText(QStringLiteral("\n"));
        ensureCursorVisible();
        return;
    }
    // Held down, the repeats save again; with the draft emptied they change nothing.
    m_controller.save();
}
