#pragma once

#include "controllers/ShelfItem.h"
#include "core/Published.h"
#include "core/Subscription.h"
#include "facets/ExpandingRowList.h"
#include "facets/FacetView.h"

#include <QList>

#include <optional>

class FileDragView;
class FilesRow;
class Pasteboard;
class LabelButton;
class RowViewport;
class Scheduler;
class ShelfController;
class ShelfCopyMark;

/// The Files facet: the tray's entries by name, each to drag out, copy to the clipboard or
/// remove; "New Folder" moves them all into a new Desktop folder, "Clear" deletes them. Resting
/// on a row expands it (one at a time, through `expandedShelf`). The copy mark is the facet's
/// own and goes with it. Under the header, a line says why the last drop was refused while the
/// cause lasts. However many files the tray keeps, the list scrolls inside the card, and rows
/// (with their thumbnails) are made only for the entries in view; an open row is scrolled into
/// view, so it never reaches past the panel.
class FilesPopover : public FacetView {
    Q_OBJECT
public:
    FilesPopover(ShelfController& shelf, Published<std::optional<QString>>& expandedShelf, Scheduler& scheduler,
                 Pasteboard& pasteboard, QWidget* parent = nullptr);

    double contentHeight(double width) const override;

    LabelButton* newFolderButton() const { return m_newFolder; }
    LabelButton* clearButton() const { return m_clear; }
    QList<FilesRow*> rows() const;
    FilesRow* row(const QString& path) const;
    bool showsEmptyText() const;
    RowViewport* list() const { return m_list; }
    /// Why the last drop was refused, shown under the header; empty while there is nothing to say.
    QString shownRefusal() const;
    ShelfCopyMark& copyMark() const { return *m_mark; }

    /// Makes `area` drag `item` out of the tray: a move while the tray's remove-after-drop
    /// setting is on (followed for as long as the area lives), the file taken out of the tray once
    /// it has arrived, and the tray listed again when the drag ends.
    static void connectDragArea(FileDragView& area, ShelfController& shelf, const ShelfItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void itemsChanged();
    FilesRow* makeRow(const ShelfItem& item);
    void updateRow(FilesRow& row, const ShelfItem& item);
    void expansionChanged();
    void markChanged();
    void placeChildren();
    /// Sizes the list, makes the rows of the files in view, retires the others, and places them.
    void layoutList();
    double headerHeight() const;
    /// The header with the refusal line under it, when there is one.
    double topHeight() const;
    double listTop() const;
    double mostListHeight() const;

    ShelfController& m_shelf;
    Published<std::optional<QString>>& m_expandedShelf;
    Scheduler& m_scheduler;
    ShelfCopyMark* m_mark;
    LabelButton* m_newFolder;
    LabelButton* m_clear;
    RowViewport* m_list;
    /// Keyed by path.
    ExpandingRowList<FilesRow, ShelfItem, QString> m_rows;
    /// A new listing: kept rows read their file's size again.
    bool m_refreshKeptRows = false;
    Subscription m_items;
    Subscription m_thumbnails;
    Subscription m_previews;
    Subscription m_expanded;
    Subscription m_copied;
    Subscription m_refusal;
};
