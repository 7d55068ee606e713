#pragma once

#include "core/Published.h"
#include "facets/FacetPainting.h"
#include "facets/KeyedRows.h"
#include "facets/RowViewport.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QScopedValueRollback>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

/// The rows of a facet list that scrolls in a `RowViewport`, one row open at a time. Rows are
/// made only for the items in view (and a few on each side), kept by key across changes of the
/// list, and placed one under the other; rows not made count as collapsed. A row that opens is
/// scrolled into view as it grows, until it comes to rest or the wheel moves the list.
///
/// A row has `isExpanded`/`setExpanded`/`isSettled`; one that has `setMostHeight` is told the
/// tallest the view may be, which is what it may take when open.
template <typename Row, typename Item, typename Key>
class ExpandingRowList {
public:
    /// What the list asks of the facet that owns it.
    struct Setup {
        std::function<Key(const Row&)> rowKey;
        std::function<Key(const Item&)> itemKey;
        /// Builds a new, still hidden row in the view.
        std::function<Row*(const Item&)> makeRow;
        /// Refreshes a kept row with its item as listed now.
        std::function<void(Row&, const Item&)> updateRow;
        /// A row's height now, while it moves, and the height it moves to.
        std::function<double(const Row&)> currentRowHeight;
        std::function<double(const Row&)> targetRowHeight;
        /// A collapsed row's height.
        std::function<double()> restingHeight;
        /// The tallest the view may be.
        std::function<double()> mostViewHeight;
        /// The width of the view and of its rows.
        std::function<double()> width;
        double rowSpacing = 0;
        /// Rows made beyond each end of the view, so a short scroll finds them ready.
        qsizetype spareRows = 0;
    };

    /// Rows for `items`, in order, in `view`.
    ExpandingRowList(RowViewport& view, const Published<QList<Item>>& items, Setup setup);
    ~ExpandingRowList();
    ExpandingRowList(const ExpandingRowList&) = delete;
    ExpandingRowList& operator=(const ExpandingRowList&) = delete;

    /// The rows made now, in list order.
    const QList<QPointer<Row>>& rows() const { return m_rows; }
    /// The made row of `key`, or null.
    Row* row(const Key& key) const;

    /// The whole list's height, with the made rows where they are now or where they are going.
    double currentHeight() const { return height(false); }
    double targetHeight() const { return height(true); }

    /// Sizes the view, its top at `top`, makes the rows of the items in view, retires the others,
    /// and places them.
    void layout(double top);
    /// Opens the row of `key` and closes the others (none: closes all); true when any row changed.
    bool setExpanded(const std::optional<Key>& key);

private:
    /// After a scroll: makes and places the rows that come into view.
    void scroll();
    void relistRows();
    void placeRows();
    /// Scrolls the row that is opening into view; true when the list moved.
    bool revealOpenRow();
    double pitch() const { return m_setup.restingHeight() + m_setup.rowSpacing; }
    double height(bool target) const;

    RowViewport& m_view;
    const Published<QList<Item>>& m_items;
    Setup m_setup;
    QList<QPointer<Row>> m_rows;
    /// The index in `items` of the first made row.
    qsizetype m_first = 0;
    /// The key of the row kept in view while it opens.
    std::optional<Key> m_reveal;
    bool m_layingOut = false;
    QMetaObject::Connection m_scrolled;
    QMetaObject::Connection m_wheeled;
};

template <typename Row, typename Item, typename Key>
ExpandingRowList<Row, Item, Key>::ExpandingRowList(RowViewport& view, const Published<QList<Item>>& items,
                                                   Setup setup)
    : m_view(view),
      m_items(items),
      m_setup(std::move(setup))
{
    m_scrolled = QObject::connect(&view, &RowViewport::scrolled, &view, [this] { scroll(); });
    // Scrolled away by hand, an opening row is no longer followed.
    m_wheeled = QObject::connect(&view, &RowViewport::wheeled, &view, [this] { m_reveal.reset(); });
}

template <typename Row, typename Item, typename Key>
ExpandingRowList<Row, Item, Key>::~ExpandingRowList()
{
    // The view, a child of the facet, outlives this member of it.
    QObject::disconnect(m_scrolled);
    QObject::disconnect(m_wheeled);
}

template <typename Row, typename Item, typename Key>
Row* ExpandingRowList<Row, Item, Key>::row(const Key& key) const
{
    for (const auto& row : m_rows) {
        if (row && m_setup.rowKey(*row) == key)
            return row;
    }
    return nullptr;
}

template <typename Row, typename Item, typename Key>
double ExpandingRowList<Row, Item, Key>::height(bool target) const
{
    const qsizetype count = m_items().size();
    if (count == 0)
        return 0;
    // Rows not made are collapsed; only made rows can be open or on their way.
    double height = double(count) * pitch() - m_setup.rowSpacing;
    const double resting = m_setup.restingHeight();
    for (const auto& row : m_rows) {
        if (row)
            height += (target ? m_setup.targetRowHeight(*row) : m_setup.currentRowHeight(*row)) - resting;
    }
    return height;
}

template <typename Row, typename Item, typename Key>
void ExpandingRowList<Row, Item, Key>::layout(double top)
{
    // Making a row that opens at once reports its first frame from inside.
    if (m_layingOut)
        return;
    const QScopedValueRollback guard(m_layingOut, true);
    m_view.setGeometry(FacetPainting::snapped(
        QRectF(0, top, m_setup.width(), std::min(currentHeight(), m_setup.mostViewHeight()))));
    m_view.setContentHeight(currentHeight());
    relistRows();
    m_view.setContentHeight(currentHeight());
    placeRows();
    if (revealOpenRow()) {
        relistRows();
        placeRows();
    }
    KeyedRows::showPlaced(m_rows);
}

template <typename Row, typename Item, typename Key>
void ExpandingRowList<Row, Item, Key>::scroll()
{
    // The list's size and the rows' heights stay: only which rows are made, and where, changes.
    if (m_layingOut)
        return;
    const QScopedValueRollback guard(m_layingOut, true);
    relistRows();
    const double height = currentHeight();
    if (height != m_view.contentHeight())
        m_view.setContentHeight(height);
    placeRows();
    KeyedRows::showPlaced(m_rows);
}

template <typename Row, typename Item, typename Key>
void ExpandingRowList<Row, Item, Key>::relistRows()
{
    const QList<Item>& items = m_items();
    // Open rows above the view push it down by what they add.
    double added = 0;
    const double resting = m_setup.restingHeight();
    for (const auto& row : m_rows) {
        if (row)
            added += std::max(0.0, m_setup.currentRowHeight(*row) - resting);
    }
    const double offset = m_view.offset();
    const auto [first, last] = KeyedRows::rangeBetween(offset - added, offset + m_setup.mostViewHeight(), pitch(),
                                                       items.size(), m_setup.spareRows);
    m_first = first;
    m_rows = KeyedRows::relist(
        m_rows, items.mid(first, last - first), [this](const Row* row) { return m_setup.rowKey(*row); },
        m_setup.itemKey, [this](Row* row, const Item& item) { m_setup.updateRow(*row, item); },
        [this](const Item& item) { return QPointer<Row>(m_setup.makeRow(item)); });
}

template <typename Row, typename Item, typename Key>
void ExpandingRowList<Row, Item, Key>::placeRows()
{
    double y = double(m_first) * pitch() - m_view.offset();
    const double most = m_setup.mostViewHeight();
    const double width = m_setup.width();
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        // Wherever it is, an open row may take the whole view: the list scrolls to show it.
        if constexpr (requires { row->setMostHeight(most); })
            row->setMostHeight(most);
        const double height = m_setup.currentRowHeight(*row);
        row->setGeometry(FacetPainting::snapped(QRectF(0, y, width, height)));
        y += height + m_setup.rowSpacing;
    }
}

template <typename Row, typename Item, typename Key>
bool ExpandingRowList<Row, Item, Key>::revealOpenRow()
{
    if (!m_reveal)
        return false;
    double top = double(m_first) * pitch();
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        const double height = m_setup.currentRowHeight(*row);
        if (m_setup.rowKey(*row) == *m_reveal) {
            // Followed while it opens: once it rests, the wheel alone moves the list.
            if (row->isSettled())
                m_reveal.reset();
            const double before = m_view.offset();
            m_view.reveal(top, top + height);
            return m_view.offset() != before;
        }
        top += height + m_setup.rowSpacing;
    }
    m_reveal.reset();
    return false;
}

template <typename Row, typename Item, typename Key>
bool ExpandingRowList<Row, Item, Key>::setExpanded(const std::optional<Key>& key)
{
    // An opening row is kept in view as it grows: at the end of the list too, it opens in full and
    // never falls below the panel.
    m_reveal = key;
    // A copy: each row that opens or closes lays the list out again, which may relist it.
    const QList<QPointer<Row>> rows = m_rows;
    return KeyedRows::applyExpansion(rows, key, [this](const Row* row) { return m_setup.rowKey(*row); });
}
