#pragma once

#include <QHash>
#include <QList>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>

// The rows of a facet list kept across changes of the list: a row whose key is still listed is
// updated in place (its expansion and hover survive), a new key gets a new row, and rows of keys
// that are gone are retired. Rows that expand have `isExpanded`/`setExpanded`, and rows that report
// the pointer have `onEnter`/`onLeave` hooks.
namespace KeyedRows {

/// The items of a list of `count` rows, `pitch` apart, that lie between `top` and `bottom` (in
/// points from the list's start), with `spare` more on each side: [first, last).
struct Range {
    qsizetype first = 0;
    qsizetype last = 0;
};
inline Range rangeBetween(double top, double bottom, double pitch, qsizetype count, qsizetype spare)
{
    const qsizetype first = std::clamp<qsizetype>(qsizetype(std::floor(top / pitch)) - spare, 0, count);
    const qsizetype last = std::clamp<qsizetype>(qsizetype(std::ceil(bottom / pitch)) + spare, first, count);
    return {first, last};
}

// Lists `items` in order. `keyOf(row)` and `itemKey(item)` name a row's and an item's key;
// `update(row, item)` refreshes a kept row and `make(item)` builds a new, still hidden one.
// Returns the new list; rows left over are retired, later, because the button being clicked may
// belong to one of them.
template <typename Row, typename Items, typename KeyOf, typename ItemKey, typename Update, typename Make>
QList<QPointer<Row>> relist(const QList<QPointer<Row>>& current, const Items& items, KeyOf keyOf, ItemKey itemKey,
                            Update update, Make make)
{
    QHash<decltype(keyOf(static_cast<Row*>(nullptr))), QPointer<Row>> existing;
    for (const auto& row : current) {
        if (row)
            existing.insert(keyOf(row.data()), row);
    }
    QList<QPointer<Row>> rows;
    for (const auto& item : items) {
        QPointer<Row> row = existing.take(itemKey(item));
        if (row)
            update(row.data(), item);
        else
            row = make(item);
        rows.append(row);
    }
    for (const auto& gone : std::as_const(existing)) {
        if (gone) {
            if constexpr (requires { gone->onEnter; gone->onLeave; }) {
                // Its hiding is no pointer leaving: the expansion stays until another row is entered.
                gone->onEnter = nullptr;
                gone->onLeave = nullptr;
            }
            gone->hide();
            gone->deleteLater();
        }
    }
    return rows;
}

// Shows the rows once listed and in place: a row appearing under the pointer is entered at once,
// and its expansion must find it where it is.
template <typename Row>
void showPlaced(const QList<QPointer<Row>>& rows)
{
    for (const auto& row : rows) {
        if (row && row->isHidden())
            row->show();
    }
}

// Opens the row whose key is `expanded` and closes the others; true when any row changed.
template <typename Row, typename Key, typename KeyOf>
bool applyExpansion(const QList<QPointer<Row>>& rows, const std::optional<Key>& expanded, KeyOf keyOf)
{
    bool changed = false;
    for (const auto& row : rows) {
        if (!row)
            continue;
        const bool open = expanded && *expanded == keyOf(row.data());
        if (open != row->isExpanded()) {
            row->setExpanded(open);
            changed = true;
        }
    }
    return changed;
}

} // namespace KeyedRows
