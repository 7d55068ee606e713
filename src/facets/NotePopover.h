#pragma once

#include "controllers/QuickNote.h"
#include "core/Published.h"
#include "core/Subscription.h"
#include "facets/FacetView.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QUuid>

#include <optional>

class NoteController;
class NoteEditor;
class NoteRow;
class LabelButton;
class Scheduler;

/// The Note facet: the quick-note editor on its tile, "+ Save", and the saved notes, newest
/// first, each with its age and "×". Resting on a note shows all of it (one note at a time,
/// through `expandedNote`). No scroll view and no limit: notes beyond the island's height are
/// cut off.
class NotePopover : public FacetView {
    Q_OBJECT
public:
    NotePopover(NoteController& controller, Published<std::optional<QUuid>>& expandedNote, Scheduler& scheduler,
                const QColor& yellow, QWidget* parent = nullptr);

    double contentHeight(double width) const override;

    NoteEditor* editor() const { return m_editor; }
    LabelButton* saveButton() const { return m_save; }
    QList<NoteRow*> rows() const;
    NoteRow* row(const QUuid& id) const;
    bool showsEmptyText() const { return m_rows.isEmpty(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void notesChanged();
    NoteRow* makeRow(const QuickNote& note);
    void expansionChanged();
    void placeChildren();
    double headerHeight() const;
    double editorTileHeight() const;

    NoteController& m_controller;
    Published<std::optional<QUuid>>& m_expandedNote;
    Scheduler& m_scheduler;
    QColor m_yellow;
    NoteEditor* m_editor;
    LabelButton* m_save;
    QList<QPointer<NoteRow>> m_rows;
    Subscription m_notes;
    Subscription m_expanded;
    Subscription m_saveNotice;
};
