#pragma once

#include "controllers/ShelfItem.h"
#include "core/Published.h"
#include "core/Subscription.h"
#include "facets/FacetView.h"

#include <QList>
#include <QPointer>

#include <optional>

class FileDragView;
class FilesRow;
class Pasteboard;
class LabelButton;
class Scheduler;
class ShelfController;
class ShelfCopyMark;

/// The Files facet: the tray's entries by name, each to drag out, copy to the clipboard or
/// remove; "New Folder" moves them all into a new Desktop folder, "Clear" deletes them. Resting
/// on a row expands it (one at a time, through `expandedShelf`). The copy mark is the facet's
/// own and goes with it. Under the header, a line says why the last drop was refused while the
/// cause lasts. No scroll view: rows beyond the island's height are cut off, and rows
/// (with their thumbnails) are made only for the entries that the tallest island can show.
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
    bool showsEmptyText() const { return m_rows.isEmpty(); }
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
    void expansionChanged();
    void markChanged();
    void placeChildren();
    double headerHeight() const;
    /// The header with the refusal line under it, when there is one.
    double topHeight() const;

    ShelfController& m_shelf;
    Published<std::optional<QString>>& m_expandedShelf;
    Scheduler& m_scheduler;
    ShelfCopyMark* m_mark;
    LabelButton* m_newFolder;
    LabelButton* m_clear;
    QList<QPointer<FilesRow>> m_rows;
    Subscription m_items;
    Subscription m_thumbnails;
    Subscription m_previews;
    Subscription m_expanded;
    Subscription m_copied;
    Subscription m_refusal;
};
