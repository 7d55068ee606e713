#pragma once

#include "core/Subscription.h"
#include "facets/FacetView.h"

#include <QList>
#include <QPointer>

class ClipboardController;
class ClipboardRow;
class LabelButton;
class RowViewport;
class Scheduler;

/// The Clipboard facet: the history, newest first, one row per entry; a click on a row copies
/// it back; "Clear" empties the history and nothing else. A history longer than the card can
/// show scrolls inside it, and rows are made only for the entries in view. Nothing animates.
class ClipboardPopover : public FacetView {
    Q_OBJECT
public:
    ClipboardPopover(ClipboardController& controller, Scheduler& scheduler, QWidget* parent = nullptr);

    double contentHeight(double width) const override;

    LabelButton* clearButton() const { return m_clear; }
    /// The rows made now, in the order shown: the entries in view and a few around them.
    QList<ClipboardRow*> rows() const;
    bool showsEmptyText() const;
    RowViewport* list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void itemsChanged();
    void markChanged();
    void placeChildren();
    /// Sizes the list, then makes and places its rows.
    void layoutList();
    /// After a scroll: makes and places the rows that come into view.
    void placeRows();
    void relistAndPlaceRows();
    double headerHeight() const;
    double listTop() const;
    double pitch() const;
    double listHeight() const;

    ClipboardController& m_controller;
    LabelButton* m_clear;
    RowViewport* m_list;
    QList<QPointer<ClipboardRow>> m_rows;
    /// The number of entries last listed; none at first.
    qsizetype m_count = -1;
    bool m_layingOut = false;
    Subscription m_items;
    Subscription m_copied;
};
