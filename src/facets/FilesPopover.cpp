/*
 * Builds the Files facet from a header (title, New Folder, Clear), an optional refusal line and a
 * scrolling list. The list is handed to ExpandingRowList, which makes, updates and sizes FilesRow
 * objects keyed by file path. Published values from the shelf, the shared expansion and the copy
 * mark are subscribed in the constructor, and each change re-places children, repaints or
 * re-measures. Height goes out through contentHeight: the rows' target height, capped by the room
 * left in the card. Hovering a row writes its path to the shared expansion inside a spring
 * animation, and the list then opens that row.
 */
#include "facets/FilesPopover.h"

#include "controllers/ShelfController.h"
#include "controllers/ShelfCopyMark.h"
#include "core/Animation.h"
#include "controls/LabelButton.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/FileDragView.h"
#include "facets/FileRowContent.h"
#include "facets/FileSizeLabel.h"
#include "facets/FilesRow.h"
#include "facets/RowViewport.h"
#include "paint/Colors.h"
#include "paint/TextDrawing.h"

#include <QPainter>

#include <algorithm>

namespace G = FacetGeometry::Files;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

// Rows are matched to items by path, so an entry whose path stays the same keeps its row across
// listings; a row at rest has the collapsed height.
FilesPopover::FilesPopover(ShelfController& shelf, Published<std::optional<QString>>& expandedShelf,
                           Scheduler& scheduler, Pasteboard& pasteboard, QWidget* parent)
    : FacetView(parent),
      m_shelf(shelf),
      m_expandedShelf(expandedShelf),
      m_scheduler(scheduler),
      m_mark(new ShelfCopyMark(scheduler, pasteboard, this)),
      m_newFolder(new LabelButton(this)),
      m_clear(new LabelButton(this)),
      m_list(new RowViewport(scheduler, this)),
      m_rows(*m_list, shelf.items,
             {
                 .rowKey = [](const FilesRow& row) { return row.item().path(); },
                 .itemKey = [](const ShelfItem& item) { return item.path(); },
                 .makeRow = [this](const ShelfItem& item) { return makeRow(item); },
                 .updateRow = [this](FilesRow& row, const ShelfItem& item) { updateRow(row, item); },
                 .currentRowHeight = [](const FilesRow& row) { return row.currentHeight(); },
                 .targetRowHeight = [](const FilesRow& row) { return row.targetHeight(); },
                 .restingHeight = [] { return FilesRow::collapsedHeight(); },
                 .mostViewHeight = [this] { return mostListHeight(); },
                 .width = [this] { return double(width()); },
                 .rowSpacing = G::rowSpacing,
                 .spareRows = 2,
             })
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_newFolder->setSymbol("folder.badge.plus"_symbol, 11, Weight::medium);
    m_newFolder->setLabelText(QStringLiteral("New Folder"), 11, Weight::medium);
    m_newFolder->useAccentColor();
    connect(m_newFolder, &QAbstractButton::clicked, this, [this] { m_shelf.saveAllToNewDesktopFolder(); });
    m_clear->setLabelText(QStringLiteral("Clear"), 11, Weight::medium);
    m_clear->setColor(white(0.55));
    m_clear->setLeadingPadding(G::clearLeadingPadding);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_shelf.clearAll(); });

    // Each new listing re-places the children, so rows are made, kept or retired, and the card
    // measures again.
    m_items = shelf.items.subscribe([this](const QList<ShelfItem>&) { itemsChanged(); });
    // Rows pull their images at paint time, so a new image map only needs each live row and its
    // content repainted; null entries are skipped.
    auto repaintRows = [this](const ShelfController::ImageMap&) {
        for (const auto& row : m_rows.rows()) {
            if (!row)
                continue;
            row->update();
            row->content()->update();
        }
    };
    m_thumbnails = shelf.thumbnails.subscribeLater(repaintRows);
    m_previews = shelf.previews.subscribeLater(repaintRows);
    m_expanded = expandedShelf.subscribeLater([this](const std::optional<QString>&) { expansionChanged(); });
    m_copied = m_mark->copiedPath.subscribeLater([this](const QString&) { markChanged(); });
    // A refusal whose cause has gone (space freed, the folder back) is not shown again.
    m_shelf.recheckRefusal();
    // A refusal coming or going changes the top height, so the list moves and the card measures
    // again.
    m_refusal = shelf.refusal.subscribeLater([this](const QString&) {
        placeChildren();
        update();
        heightMayHaveChanged();
    });
}

QString FilesPopover::shownRefusal() const { return m_shelf.refusal(); }

QList<FilesRow*> FilesPopover::rows() const
{
    QList<FilesRow*> result;
    // An entry is null where its row has already gone.
    for (const auto& row : m_rows.rows())
        result.append(row.data());
    return result;
}

FilesRow* FilesPopover::row(const QString& path) const { return m_rows.row(path); }

double FilesPopover::headerHeight() const
{
    // The header is as tall as the tallest of the title line and the two buttons.
    return std::max({FacetPainting::lineHeight(uiFont(14, Weight::semibold, this), this),
                     m_newFolder->naturalSize().height(), m_clear->naturalSize().height()});
}

double FilesPopover::topHeight() const
{
    if (m_shelf.refusal().isEmpty())
        return headerHeight();
    return headerHeight() + G::spacing
           + FacetPainting::lineHeight(uiFont(G::refusalFontSize, Weight::medium, this), this);
}

bool FilesPopover::showsEmptyText() const { return m_shelf.items().isEmpty(); }

double FilesPopover::listTop() const { return topHeight() + G::spacing; }

// For example, with a card limit of 400 and a list top of 60, the list may take 340, unless an
// expanded row alone needs more.
double FilesPopover::mostListHeight() const
{
    // An open row is always wholly in view, however tall the header.
    return std::max(FilesRow::expandedHeight(), FacetGeometry::Card::mostViewHeight - listTop());
}

double FilesPopover::contentHeight(double) const
{
    // An empty tray measures as its one line of text with padding above and below, where
    // paintEvent draws it.
    if (showsEmptyText())
        return listTop() + G::emptyPadding + FacetPainting::lineHeight(uiFont(12.5, Weight::regular, this), this)
               + G::emptyPadding;
    // The height the rows come to rest at: the island measures where the content is going.
    return listTop() + std::min(m_rows.targetHeight(), mostListHeight());
}

void FilesPopover::connectDragArea(FileDragView& area, ShelfController& shelf, const ShelfItem& item)
{
    // Drag callbacks run after the drag's nested loop, or later from the scheduler, when the shelf
    // may be gone; the guard turns them into no-ops then.
    QPointer<ShelfController> guard(&shelf);
    // The move setting is read once here; later changes arrive through the subscription below.
    area.configure(item.url, shelf.removeAfterDrop(), [guard] {
        if (guard)
            guard->refresh();
    });
    area.setSourceRemover([guard](const QUrl& url) {
        if (guard)
            guard->removeAfterDragOut(url);
    });
    // A row drawn before the setting changed still drags the way the setting now says.
    QPointer<FileDragView> target(&area);
    // The area keeps this subscription, so it ends with the area; the pointer still guards a call
    // made while the area is being torn down.
    area.followMoveSetting(shelf.removeAfterDrop.subscribeLaterDistinct([target](bool move) {
        if (target)
            target->setMove(move);
    }));
}

FilesRow* FilesPopover::makeRow(const ShelfItem& item)
{
    // Rows are children of the list viewport, not of this view.
    auto* row = new FilesRow(item, m_scheduler, m_list);
    const QString path = item.path();
    connectDragArea(*row->dragArea(), m_shelf, item);
    row->setSizeText(fileSizeLabel(m_shelf, item.url));
    // The result arrives through the thumbnails subscription, which repaints the rows.
    m_shelf.loadThumbnail(item.url);
    // Both sources look up by path at every paint, so the row always shows the shelf's latest
    // image for its file.
    row->setThumbnailSource([this, path] { return m_shelf.thumbnails().value(path); });
    row->setPreviewSource([this, path] { return m_shelf.previews().value(path); });
    row->setCopied(m_mark->copiedPath() == path);
    const QUrl url = item.url;
    connect(row->copyButton(), &QAbstractButton::clicked, this, [this, url] { m_mark->copyToPasteboard(url); });
    connect(row->removeButton(), &QAbstractButton::clicked, this, [this, url] { m_shelf.remove(url); });
    // Sets the shared expansion to this path and asks for its preview, both under the expand
    // spring so the row opens animated.
    row->onEnter = [this, path, url] {
        withAnimation(G::expandSpring, [&] {
            m_expandedShelf = path;
            m_shelf.loadPreview(url);
        });
    };
    row->onLeave = [this, path] {
        withAnimation(G::expandSpring, [&] {
            // Only its own expansion: the row entered next may have set its path already.
            if (m_expandedShelf() == path)
                m_expandedShelf = std::nullopt;
        });
    };
    // A row changing height while it animates lays the list out again, so the rows below follow
    // it.
    row->onResize = [this] { layoutList(); };
    // Where the model already says so (the pointer came back), it starts open.
    row->setExpanded(false);
    // Opened under an empty animation spec rather than the expand spring, for a row made while its
    // path is already the expanded one.
    if (m_expandedShelf() == path)
        withAnimation({}, [&] { row->setExpanded(true); });
    return row;
}

void FilesPopover::itemsChanged()
{
    // Set only around this synchronous placement, so updateRow refreshes kept rows on a new
    // listing but returns early on layouts caused by scrolling.
    m_refreshKeptRows = true;
    // An empty tray has nothing for New Folder to move.
    m_newFolder->setEnabled(!showsEmptyText());
    placeChildren();
    m_refreshKeptRows = false;
    update();
    heightMayHaveChanged();
}

void FilesPopover::updateRow(FilesRow& row, const ShelfItem& item)
{
    if (!m_refreshKeptRows)
        return; // a scroll: the file is the same
    // The file may have changed size since the last listing.
    row.setSizeText(fileSizeLabel(m_shelf, item.url));
    // A thumbnail that could not be made is asked for again with each new listing.
    m_shelf.loadThumbnail(item.url);
}

void FilesPopover::layoutList() { m_rows.layout(listTop()); }

void FilesPopover::expansionChanged()
{
    // The card measures again only when setExpanded reports true.
    if (m_rows.setExpanded(m_expandedShelf()))
        heightMayHaveChanged();
}

void FilesPopover::markChanged()
{
    // An empty copied path clears every mark, even on a row whose own path is empty.
    const QString copied = m_mark->copiedPath();
    for (const auto& row : m_rows.rows()) {
        if (row)
            row->setCopied(!copied.isEmpty() && copied == row->item().path());
    }
}

void FilesPopover::resizeEvent(QResizeEvent*) { placeChildren(); }

void FilesPopover::placeChildren()
{
    const double header = headerHeight();
    const QSizeF clear = m_clear->naturalSize();
    const QSizeF newFolder = m_newFolder->naturalSize();
    // Clear is pinned to the right edge and New Folder sits left of it by the default spacing,
    // each centred vertically in the header.
    const QRectF clearRect(width() - clear.width(), (header - clear.height()) / 2, clear.width(), clear.height());
    m_clear->setGeometry(clearRect.toAlignedRect());
    m_newFolder->setGeometry(QRectF(clearRect.left() - FacetGeometry::defaultSpacing - newFolder.width(),
                                    (header - newFolder.height()) / 2, newFolder.width(), newFolder.height())
                                 .toAlignedRect());
    // The list comes last, since its top depends on the header height.
    layoutList();
}

void FilesPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double header = headerHeight();
    // The title takes only the width left of New Folder, without eliding.
    drawTextLine(painter, QRectF(0, 0, m_newFolder->x(), header), QStringLiteral("File Tray"),
                 uiFont(14, Weight::semibold, this), Qt::white, Qt::ElideNone);
    const QString refusal = m_shelf.refusal();
    if (!refusal.isEmpty()) {
        const QFont font = uiFont(G::refusalFontSize, Weight::medium, this);
        // Drawn one spacing under the header, the same offset topHeight adds for it.
        drawTextLine(painter, QRectF(0, header + G::spacing, width(), FacetPainting::lineHeight(font, this)), refusal,
                     font, colorFromHex(QString::fromLatin1(G::refusalColor)), Qt::ElideRight);
    }
    if (showsEmptyText()) {
        const QFont emptyFont = uiFont(12.5, Weight::regular, this);
        // Placed at the offset contentHeight reserves: the top, one spacing, then the empty
        // padding.
        drawTextLine(
            painter,
            QRectF(0, topHeight() + G::spacing + G::emptyPadding, width(), FacetPainting::lineHeight(emptyFont, this)),
            QStringLiteral("Drag a file onto the notch to stash it"), emptyFont, white(0.4), Qt::ElideRight,
            Qt::AlignCenter);
    }
}
