/*
 * Shows the clipboard history as a header, holding a title and the Clear button, above a scrolling
 * list that makes rows only for the entries near the view. A change of the controller's items
 * resizes the list and relists the rows. A scroll only relists and re-places them. A change of the
 * copied id only retints the rows already made. layoutList and placeRows share m_layingOut, so a
 * resize that moves the offset, and so reports a scroll, relists just once. Rows all have one
 * height, so each row's place is its index times the pitch, less the scroll offset.
 */
#include "facets/ClipboardPopover.h"

#include "controllers/ClipboardController.h"
#include "controls/LabelButton.h"
#include "facets/ClipboardRow.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/KeyedRows.h"
#include "facets/RowViewport.h"
#include "paint/Colors.h"
#include "paint/TextDrawing.h"

#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>

namespace G = FacetGeometry::Clipboard;

namespace {
/// Rows made beyond each end of the view, so a short scroll finds them ready.
constexpr qsizetype spareRows = 2;
} // namespace
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

ClipboardPopover::ClipboardPopover(ClipboardController& controller, Scheduler& scheduler, QWidget* parent)
    : FacetView(parent),
      m_controller(controller),
      m_clear(new LabelButton(this)),
      m_list(new RowViewport(scheduler, this))
{
    // Reported on every offset change, including one caused by layoutList sizing the list;
    // placeRows drops those while the layout runs.
    connect(m_list, &RowViewport::scrolled, this, [this] { placeRows(); });
    setAttribute(Qt::WA_NoSystemBackground);
    m_clear->setLabelText(QStringLiteral("Clear"), 12, Weight::medium);
    m_clear->useAccentColor();
    // Only the list goes: the copied mark and the clipboard itself stay as they are.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_controller.items = QList<ClipItem>{}; });
    m_items = controller.items.subscribe([this](const QList<ClipItem>&) { itemsChanged(); });
    // The copied mark never changes sizes or which rows exist, so it only retints the rows already
    // made.
    m_copied = controller.copiedID.subscribeLater([this](const std::optional<QUuid>&) { markChanged(); });
}

QList<ClipboardRow*> ClipboardPopover::rows() const
{
    QList<ClipboardRow*> result;
    for (const auto& row : m_rows)
        result.append(row.data());
    return result;
}

double ClipboardPopover::headerHeight() const
{
    // The header is as tall as the taller of the title's line and the Clear button.
    return std::max(FacetPainting::lineHeight(uiFont(14, Weight::semibold, this), this), m_clear->naturalSize().height());
}

bool ClipboardPopover::showsEmptyText() const { return m_controller.items().isEmpty(); }

double ClipboardPopover::listTop() const { return headerHeight() + G::spacing; }

double ClipboardPopover::pitch() const { return ClipboardRow::rowHeight(this) + G::rowSpacing; }

double ClipboardPopover::listHeight() const
{
    const qsizetype count = m_controller.items().size();
    // The last row has no spacing after it, so n rows take n pitches less one spacing. For
    // example, 10 rows at pitch 40 with spacing 4 take 396; no rows take 0.
    const double whole = count == 0 ? 0.0 : double(count) * pitch() - G::rowSpacing;
    // At least one row shows, however tall the header.
    return std::min(whole, std::max(pitch(), FacetGeometry::Card::mostViewHeight - listTop()));
}

double ClipboardPopover::contentHeight(double) const
{
    // With no entries the card holds the header and one padded line of empty text, the same place
    // paintEvent draws it.
    if (showsEmptyText())
        return listTop() + G::emptyPadding + FacetPainting::lineHeight(uiFont(13, Weight::regular, this), this)
            + G::emptyPadding;
    return listTop() + listHeight();
}

void ClipboardPopover::itemsChanged()
{
    // m_count starts at -1, so the first call always counts as a change and announces the height
    // once.
    const bool countChanged = m_controller.items().size() != m_count;
    m_count = m_controller.items().size();
    layoutList();
    update();
    // The height depends only on the entry count, so edits that keep the count skip the
    // announcement.
    if (countChanged)
        heightMayHaveChanged();
}

void ClipboardPopover::layoutList()
{
    // Sizing the list may move its offset, which places the rows: once is enough.
    if (m_layingOut)
        return;
    const QScopedValueRollback guard(m_layingOut, true);
    const QList<ClipItem>& items = m_controller.items();
    m_list->setGeometry(FacetPainting::snapped(QRectF(0, listTop(), width(), listHeight())));
    // The content is as tall as every row together, while the viewport is at most listHeight, so a
    // long history scrolls.
    m_list->setContentHeight(items.isEmpty() ? 0.0 : double(items.size()) * pitch() - G::rowSpacing);
    relistAndPlaceRows();
}

void ClipboardPopover::placeRows()
{
    // A scroll changes only which rows are made and where they are.
    if (m_layingOut)
        return;
    const QScopedValueRollback guard(m_layingOut, true);
    relistAndPlaceRows();
}

void ClipboardPopover::relistAndPlaceRows()
{
    const QList<ClipItem>& items = m_controller.items();
    const double offset = m_list->offset();
    // first and last bound a half-open range of entry indices, as items.mid uses them, reaching
    // spareRows past each end of the visible span.
    const auto [first, last] =
        KeyedRows::rangeBetween(offset, offset + m_list->height(), pitch(), items.size(), spareRows);

    // Rows are kept by entry: a picked entry's row moves to the top instead of being made anew,
    // so the row being clicked is never destroyed under its own event.
    m_rows = KeyedRows::relist(
        m_rows, items.mid(first, last - first), [](const ClipboardRow* row) { return row->item().id; },
        [](const ClipItem& item) { return item.id; }, [](ClipboardRow* row, const ClipItem& item) { row->setItem(item); },
        [this](const ClipItem& item) {
            auto* row = new ClipboardRow(item, m_list);
            row->onPick = [this](const ClipItem& picked) { m_controller.pick(picked); };
            return QPointer<ClipboardRow>(row);
        });
    // Reused rows may now hold a different entry, and new rows start unmarked, so every row's
    // copied mark is set again.
    markChanged();
    const double rowHeight = ClipboardRow::rowHeight(this);
    // The first row made sits at its index times the pitch, shifted up by the offset. For example,
    // first 2, pitch 40 and offset 100 give -20, partly above the viewport.
    double y = double(first) * pitch() - offset;
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        row->setGeometry(FacetPainting::snapped(QRectF(0, y, width(), rowHeight)));
        y += pitch();
    }
    KeyedRows::showPlaced(m_rows);
}

void ClipboardPopover::markChanged()
{
    const std::optional<QUuid> copied = m_controller.copiedID();
    for (const auto& row : m_rows) {
        if (row)
            row->setCopied(copied && *copied == row->item().id);
    }
}

void ClipboardPopover::resizeEvent(QResizeEvent*) { placeChildren(); }

void ClipboardPopover::placeChildren()
{
    const double header = headerHeight();
    const QSizeF clear = m_clear->naturalSize();
    // The Clear button sits at the right edge, centred in the header's height.
    m_clear->setGeometry(FacetPainting::snapped(
        QRectF(width() - clear.width(), (header - clear.height()) / 2, clear.width(), clear.height())));
    layoutList();
}

void ClipboardPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double header = headerHeight();
    // The title takes the header's width left of the button.
    drawTextLine(painter, QRectF(0, 0, width() - m_clear->width(), header), QStringLiteral("Clipboard"),
                 uiFont(14, Weight::semibold, this), Qt::white, Qt::ElideNone);
    if (showsEmptyText()) {
        const QFont emptyFont = uiFont(13, Weight::regular, this);
        // The empty text sits below listTop and its padding, matching the height contentHeight
        // reserves for it.
        drawTextLine(painter,
                     QRectF(0, header + G::spacing + G::emptyPadding, width(),
                            FacetPainting::lineHeight(emptyFont, this)),
                     QStringLiteral("Clipboard is empty"), emptyFont, white(0.4), Qt::ElideRight, Qt::AlignCenter);
    }
}
