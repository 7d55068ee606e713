#pragma once

#include "core/Subscription.h"
#include "facets/FacetView.h"

#include <QList>
#include <QPointer>

class ClipboardController;
class ClipboardRow;
class LabelButton;

/// The Clipboard facet: the history, newest first, one row per entry; a click on a row copies
/// it back; "Clear" empties the history and nothing else. No scroll view: rows beyond the
/// island's height are cut off. Nothing animates.
class ClipboardPopover : public FacetView {
    Q_OBJECT
public:
    explicit ClipboardPopover(ClipboardController& controller, QWidget* parent = nullptr);

    double contentHeight(double width) const override;

    LabelButton* clearButton() const { return m_clear; }
    /// The rows in the order shown.
    QList<ClipboardRow*> rows() const;
    bool showsEmptyText() const { return m_rows.isEmpty(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void itemsChanged();
    void markChanged();
    void placeChildren();
    double headerHeight() const;

    ClipboardController& m_controller;
    LabelButton* m_clear;
    QList<QPointer<ClipboardRow>> m_rows;
    Subscription m_items;
    Subscription m_copied;
};
