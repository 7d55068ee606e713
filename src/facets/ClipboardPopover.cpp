#include "facets/ClipboardPopover.h"

#include "controllers/ClipboardController.h"
#include "facets/ClipboardRow.h"
#include "controls/LabelButton.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/KeyedRows.h"
#include "paint/Colors.h"
#include "paint/TextDrawing.h"

#include <QPainter>

#include <cmath>

namespace G = FacetGeometry::Clipboard;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

ClipboardPopover::ClipboardPopover(ClipboardController& controller, QWidget* parent)
    : FacetView(parent), m_controller(controller), m_clear(new LabelButton(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_clear->setLabelText(QStringLiteral("Clear"), 12, Weight::medium);
    m_clear->useAccentColor();
    // Only the list goes: the copied mark and the clipboard itself stay as they are.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_controller.items = QList<ClipItem>{}; });
    m_items = controller.items.subscribe([this](const QList<ClipItem>&) { itemsChanged(); });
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
    return std::max(FacetPainting::lineHeight(uiFont(14, Weight::semibold, this), this), m_clear->naturalSize().height());
}

double ClipboardPopover::contentHeight(double) const
{
    double height = headerHeight() + G::spacing;
    if (m_rows.isEmpty())
        return height + G::emptyPadding + FacetPainting::lineHeight(uiFont(13, Weight::regular, this), this)
            + G::emptyPadding;
    const double row = ClipboardRow::rowHeight(this);
    return height + double(m_rows.size()) * row + double(m_rows.size() - 1) * G::rowSpacing;
}

void ClipboardPopover::itemsChanged()
{
    // Rows are kept by entry: a picked entry's row moves to the top instead of being made anew,
    // so the row being clicked is never destroyed under its own event.
    const QList<QPointer<ClipboardRow>> rows = KeyedRows::relist(
        m_rows, m_controller.items(), [](const ClipboardRow* row) { return row->item().id; },
        [](const ClipItem& item) { return item.id; }, [](ClipboardRow* row, const ClipItem& item) { row->setItem(item); },
        [this](const ClipItem& item) {
            auto* row = new ClipboardRow(item, this);
            row->onPick = [this](const ClipItem& picked) { m_controller.pick(picked); };
            return QPointer<ClipboardRow>(row);
        });
    const bool countChanged = rows.size() != m_rows.size();
    m_rows = rows;
    markChanged();
    placeChildren();
    KeyedRows::showPlaced(m_rows);
    update();
    if (countChanged)
        heightMayHaveChanged();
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
    m_clear->setGeometry(FacetPainting::snapped(
        QRectF(width() - clear.width(), (header - clear.height()) / 2, clear.width(), clear.height())));
    const double rowHeight = ClipboardRow::rowHeight(this);
    double y = header + G::spacing;
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        row->setGeometry(FacetPainting::snapped(QRectF(0, y, width(), rowHeight)));
        y += rowHeight + G::rowSpacing;
    }
}

void ClipboardPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double header = headerHeight();
    drawTextLine(painter, QRectF(0, 0, width() - m_clear->width(), header), QStringLiteral("Clipboard"),
                 uiFont(14, Weight::semibold, this), Qt::white, Qt::ElideNone);
    if (m_rows.isEmpty()) {
        const QFont emptyFont = uiFont(13, Weight::regular, this);
        drawTextLine(painter,
                     QRectF(0, header + G::spacing + G::emptyPadding, width(),
                            FacetPainting::lineHeight(emptyFont, this)),
                     QStringLiteral("Clipboard is empty"), emptyFont, white(0.4), Qt::ElideRight, Qt::AlignCenter);
    }
}
