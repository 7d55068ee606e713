#pragma once

#include "controllers/QuickNote.h"
#include "core/Published.h"
#include "core/Subscription.h"
#include "facets/ExpandingRowList.h"
#include "facets/FacetView.h"

#include <QColor>
#include <QList>
#include <QUuid>

#include <optional>

class NoteController;
class NoteEditor;
class NoteRow;
class RowViewport;
class LabelButton;
class Scheduler;

/// The Note facet: the quick-note editor on its tile, "+ Save", and the saved notes, newest
/// first, each with its age and "×". Resting on a note shows all of it (one note at a time,
/// through `expandedNote`). However many notes there are, the list scrolls inside the card, and
/// rows are made only for the notes in view (a few screenfuls of them at most).
class NotePopover : public FacetView {
    Q_OBJECT
public:
    NotePopover(NoteController& controller, Published<std::optional<QUuid>>& expandedNote, Scheduler& scheduler,
                const QColor& yellow, QWidget* parent = nullptr);

    double contentHeight(double width) const override;

    NoteEditor* editor() const { return m_editor; }
    LabelButton* saveButton() const { return m_save; }
    /// The rows made now, in list order: the notes in view and a few around them.
    QList<NoteRow*> rows() const;
    NoteRow* row(const QUuid& id) const;
    bool showsEmptyText() const;
    RowViewport* list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void notesChanged();
    NoteRow* makeRow(const QuickNote& note);
    void expansionChanged();
    void placeChildren();
    /// Sizes the list, makes the rows of the notes in view, retires the others, and places them.
    void layoutList();
    double headerHeight() const;
    double editorTileHeight() const;
    double listTop() const;
    double mostListHeight() const;
    /// A collapsed row's height.
    double restingHeight() const;

    NoteController& m_controller;
    Published<std::optional<QUuid>>& m_expandedNote;
    Scheduler& m_scheduler;
    QColor m_yellow;
    NoteEditor* m_editor;
    LabelButton* m_save;
    RowViewport* m_list;
    /// Measures a collapsed row; never shown.
    NoteRow* m_probe;
    /// Keyed by the note's id.
    ExpandingRowList<NoteRow, QuickNote, QUuid> m_rows;
    Subscription m_notes;
    Subscription m_expanded;
    Subscription m_saveNotice;
};
