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
#include "facets/KeyedRows.h"
#include "facets/RowViewport.h"
#include "paint/Colors.h"
#include "paint/TextDrawing.h"

#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>

namespace G = FacetGeometry::Files;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

namespace {
/// Rows made beyond each end of the view, so a short scroll finds them ready.
constexpr qsizetype spareRows = 2;
double pitch() { return FilesRow::collapsedHeight() + G::rowSpacing; }
} // namespace

FilesPopover::FilesPopover(ShelfController& shelf, Published<std::optional<QString>>& expandedShelf,
                           Scheduler& scheduler, Pasteboard& pasteboard, QWidget* parent)
    : FacetView(parent),
      m_shelf(shelf),
      m_expandedShelf(expandedShelf),
      m_scheduler(scheduler),
      m_mark(new ShelfCopyMark(scheduler, pasteboard, this)),
      m_newFolder(new LabelButton(this)),
      m_clear(new LabelButton(this)),
      m_list(new RowViewport(scheduler, this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    connect(m_list, &RowViewport::scrolled, this, [this] { scrollList(); });
    // Scrolled away by hand, an opening row is no longer followed.
    connect(m_list, &RowViewport::wheeled, this, [this] { m_reveal.reset(); });
    m_newFolder->setSymbol("folder.badge.plus"_symbol, 11, Weight::medium);
    m_newFolder->setLabelText(QStringLiteral("New Folder"), 11, Weight::medium);
    m_newFolder->useAccentColor();
    connect(m_newFolder, &QAbstractButton::clicked, this, [this] { m_shelf.saveAllToNewDesktopFolder(); });
    m_clear->setLabelText(QStringLiteral("Clear"), 11, Weight::medium);
    m_clear->setColor(white(0.55));
    m_clear->setLeadingPadding(G::clearLeadingPadding);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_shelf.clearAll(); });

    m_items = shelf.items.subscribe([this](const QList<ShelfItem>&) { itemsChanged(); });
    auto repaintRows = [this](const ShelfController::ImageMap&) {
        for (const auto& row : m_rows) {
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
    for (const auto& row : m_rows)
        result.append(row.data());
    return result;
}

FilesRow* FilesPopover::row(const QString& path) const
{
    for (const auto& row : m_rows) {
        if (row && row->item().path() == path)
            return row;
    }
    return nullptr;
}

double FilesPopover::headerHeight() const
{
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

double FilesPopover::mostListHeight() const
{
    // An open row is always wholly in view, however tall the header.
    return std::max(FilesRow::expandedHeight(), FacetGeometry::Card::mostViewHeight - listTop());
}

double FilesPopover::listHeight(bool target) const
{
    const qsizetype count = m_shelf.items().size();
    if (count == 0)
        return 0;
    // Rows not made are collapsed; only made rows can be open or on their way.
    double height = double(count) * pitch() - G::rowSpacing;
    for (const auto& row : m_rows) {
        if (row)
            height += (target ? row->targetHeight() : row->currentHeight()) - FilesRow::collapsedHeight();
    }
    return height;
}

double FilesPopover::contentHeight(double) const
{
    if (showsEmptyText())
        return listTop() + G::emptyPadding + FacetPainting::lineHeight(uiFont(12.5, Weight::regular, this), this)
               + G::emptyPadding;
    // The height the rows come to rest at: the island measures where the content is going.
    return listTop() + std::min(listHeight(true), mostListHeight());
}

void FilesPopover::connectDragArea(FileDragView& area, ShelfController& shelf, const ShelfItem& item)
{
    QPointer<ShelfController> guard(&shelf);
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
    area.followMoveSetting(shelf.removeAfterDrop.subscribeLaterDistinct([target](bool move) {
        if (target)
            target->setMove(move);
    }));
}

FilesRow* FilesPopover::makeRow(const ShelfItem& item)
{
    auto* row = new FilesRow(item, m_scheduler, m_list);
    const QString path = item.path();
    connectDragArea(*row->dragArea(), m_shelf, item);
    row->setSizeText(fileSizeLabel(m_shelf, item.url));
    m_shelf.loadThumbnail(item.url);
    row->setThumbnailSource([this, path] { return m_shelf.thumbnails().value(path); });
    row->setPreviewSource([this, path] { return m_shelf.previews().value(path); });
    row->setCopied(m_mark->copiedPath() == path);
    const QUrl url = item.url;
    connect(row->copyButton(), &QAbstractButton::clicked, this, [this, url] { m_mark->copyToPasteboard(url); });
    connect(row->removeButton(), &QAbstractButton::clicked, this, [this, url] { m_shelf.remove(url); });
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
    row->onResize = [this] { layoutList(); };
    // Where the model already says so (the pointer came back), it starts open.
    row->setExpanded(false);
    if (m_expandedShelf() == path)
        withAnimation({}, [&] { row->setExpanded(true); });
    return row;
}

void FilesPopover::itemsChanged()
{
    m_refreshKeptRows = true;
    m_newFolder->setEnabled(!showsEmptyText());
    placeChildren();
    m_refreshKeptRows = false;
    update();
    heightMayHaveChanged();
}

void FilesPopover::layoutList()
{
    // Making a row that opens at once reports its first frame from inside.
    if (m_layingOut)
        return;
    const QScopedValueRollback guard(m_layingOut, true);
    m_list->setGeometry(FacetPainting::snapped(QRectF(0, listTop(), width(), std::min(listHeight(false), mostListHeight()))));
    m_list->setContentHeight(listHeight(false));
    relistRows();
    m_list->setContentHeight(listHeight(false));
    placeRows();
    if (revealOpenRow()) {
        relistRows();
        placeRows();
    }
    KeyedRows::showPlaced(m_rows);
}

void FilesPopover::scrollList()
{
    // The list's size and the rows' heights stay: only which rows are made, and where, changes.
    if (m_layingOut)
        return;
    const QScopedValueRollback guard(m_layingOut, true);
    relistRows();
    const double height = listHeight(false);
    if (height != m_list->contentHeight())
        m_list->setContentHeight(height);
    placeRows();
    KeyedRows::showPlaced(m_rows);
}

void FilesPopover::relistRows()
{
    const QList<ShelfItem>& items = m_shelf.items();
    // An open row above the view pushes it down by what it adds.
    double added = 0;
    for (const auto& row : m_rows) {
        if (row)
            added += std::max(0.0, row->currentHeight() - FilesRow::collapsedHeight());
    }
    const double offset = m_list->offset();
    const auto [first, last] =
        KeyedRows::rangeBetween(offset - added, offset + mostListHeight(), pitch(), items.size(), spareRows);
    m_first = first;
    m_rows = KeyedRows::relist(
        m_rows, items.mid(first, last - first), [](const FilesRow* row) { return row->item().path(); },
        [](const ShelfItem& item) { return item.path(); },
        [this](FilesRow* row, const ShelfItem& item) {
            if (!m_refreshKeptRows)
                return; // a scroll: the file is the same
            row->setSizeText(fileSizeLabel(m_shelf, item.url));
            // A thumbnail that could not be made is asked for again with each new listing.
            m_shelf.loadThumbnail(item.url);
        },
        [this](const ShelfItem& item) { return QPointer<FilesRow>(makeRow(item)); });
}

void FilesPopover::placeRows()
{
    double y = double(m_first) * pitch() - m_list->offset();
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        const double height = row->currentHeight();
        row->setGeometry(FacetPainting::snapped(QRectF(0, y, width(), height)));
        y += height + G::rowSpacing;
    }
}

bool FilesPopover::revealOpenRow()
{
    if (!m_reveal)
        return false;
    double top = double(m_first) * pitch();
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        const double height = row->currentHeight();
        if (row->item().path() == *m_reveal) {
            // Followed while it opens: once it rests, the wheel alone moves the list.
            if (row->isSettled())
                m_reveal.reset();
            const double before = m_list->offset();
            m_list->reveal(top, top + height);
            return m_list->offset() != before;
        }
        top += height + G::rowSpacing;
    }
    m_reveal.reset();
    return false;
}

void FilesPopover::expansionChanged()
{
    // An opening row is kept in view as it grows: near the bottom too, it never falls below the panel.
    m_reveal = m_expandedShelf();
    // A copy: each row that opens or closes lays the list out again, which may relist it.
    const QList<QPointer<FilesRow>> rows = m_rows;
    if (KeyedRows::applyExpansion(rows, m_expandedShelf(), [](const FilesRow* row) { return row->item().path(); }))
        heightMayHaveChanged();
}

void FilesPopover::markChanged()
{
    const QString copied = m_mark->copiedPath();
    for (const auto& row : m_rows) {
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
    const QRectF clearRect(width() - clear.width(), (header - clear.height()) / 2, clear.width(), clear.height());
    m_clear->setGeometry(clearRect.toAlignedRect());
    m_newFolder->setGeometry(QRectF(clearRect.left() - FacetGeometry::defaultSpacing - newFolder.width(),
                                    (header - newFolder.height()) / 2, newFolder.width(), newFolder.height())
                                 .toAlignedRect());
    layoutList();
}

void FilesPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double header = headerHeight();
    drawTextLine(painter, QRectF(0, 0, m_newFolder->x(), header), QStringLiteral("File Tray"),
                 uiFont(14, Weight::semibold, this), Qt::white, Qt::ElideNone);
    const QString refusal = m_shelf.refusal();
    if (!refusal.isEmpty()) {
        const QFont font = uiFont(G::refusalFontSize, Weight::medium, this);
        drawTextLine(painter, QRectF(0, header + G::spacing, width(), FacetPainting::lineHeight(font, this)), refusal,
                     font, colorFromHex(QString::fromLatin1(G::refusalColor)), Qt::ElideRight);
    }
    if (showsEmptyText()) {
        const QFont emptyFont = uiFont(12.5, Weight::regular, this);
        drawTextLine(
            painter,
            QRectF(0, topHeight() + G::spacing + G::emptyPadding, width(), FacetPainting::lineHeight(emptyFont, this)),
            QStringLiteral("Drag a file onto the notch to stash it"), emptyFont, white(0.4), Qt::ElideRight,
            Qt::AlignCenter);
    }
}
