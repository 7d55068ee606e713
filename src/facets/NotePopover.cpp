#include "facets/NotePopover.h"

#include "controllers/NoteController.h"
#include "controls/LabelButton.h"
#include "core/Animation.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/KeyedRows.h"
#include "facets/NoteEditor.h"
#include "facets/NoteRow.h"
#include "facets/RowViewport.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/TextDrawing.h"

#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>

namespace G = FacetGeometry::Note;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

namespace {
const QString hint = QStringLiteral("\u21b5 save \u00b7 \u21e7\u21b5 newline");
/// Rows made beyond each end of the view, so a short scroll finds them ready.
constexpr qsizetype spareRows = 4;
} // namespace

NotePopover::NotePopover(NoteController& controller, Published<std::optional<QUuid>>& expandedNote,
                         Scheduler& scheduler, const QColor& yellow, QWidget* parent)
    : FacetView(parent),
      m_controller(controller),
      m_expandedNote(expandedNote),
      m_scheduler(scheduler),
      m_yellow(yellow),
      m_editor(new NoteEditor(controller, this)),
      m_save(new LabelButton(this)),
      m_list(new RowViewport(scheduler, this)),
      m_probe(new NoteRow(QuickNote{}, controller, scheduler, yellow, this))
{
    m_probe->hide();
    connect(m_list, &RowViewport::scrolled, this, [this] { scrollList(); });
    // Scrolled away by hand, an opening row is no longer followed.
    connect(m_list, &RowViewport::wheeled, this, [this] { m_reveal.reset(); });
    setAttribute(Qt::WA_NoSystemBackground);
    m_save->setLabelText(QStringLiteral("+ Save"), 12, Weight::semibold);
    m_save->setColor(yellow);
    m_save->setLeadingPadding(G::saveLeadingPadding);
    connect(m_save, &QAbstractButton::clicked, this, [this] { m_controller.save(); });
    m_notes = controller.notes.subscribe([this](const QList<QuickNote>&) { notesChanged(); });
    m_expanded = expandedNote.subscribeLater([this](const std::optional<QUuid>&) { expansionChanged(); });
    m_saveNotice = controller.saveNotice.subscribeLater([this](const std::optional<QString>&) { update(); });
}

QList<NoteRow*> NotePopover::rows() const
{
    QList<NoteRow*> result;
    for (const auto& row : m_rows)
        result.append(row.data());
    return result;
}

NoteRow* NotePopover::row(const QUuid& id) const
{
    for (const auto& row : m_rows) {
        if (row && row->note().id == id)
            return row;
    }
    return nullptr;
}

double NotePopover::headerHeight() const
{
    return std::max({FacetPainting::lineHeight(uiFont(14, Weight::semibold, this), this),
                     FacetPainting::lineHeight(uiFont(10, Weight::regular, this), this),
                     m_save->naturalSize().height()});
}

double NotePopover::editorTileHeight() const { return G::editorPadding + G::editorHeight + G::editorPadding; }

bool NotePopover::showsEmptyText() const { return m_controller.notes().isEmpty(); }

double NotePopover::listTop() const { return headerHeight() + G::spacing + editorTileHeight() + G::spacing; }

double NotePopover::mostListHeight() const
{
    return std::max(restingHeight(), FacetGeometry::Card::mostViewHeight - listTop() - G::bottomPadding);
}

double NotePopover::restingHeight() const { return m_probe->collapsedHeight(width()); }

double NotePopover::pitch() const { return restingHeight() + G::rowSpacing; }

double NotePopover::listHeight(bool target) const
{
    const qsizetype count = m_controller.notes().size();
    if (count == 0)
        return 0;
    // Rows not made are collapsed; only made rows can be open or on their way.
    double height = double(count) * pitch() - G::rowSpacing;
    const double resting = restingHeight();
    for (const auto& row : m_rows) {
        if (row)
            height += (target ? row->targetHeight(width()) : row->currentHeight(width())) - resting;
    }
    return height;
}

double NotePopover::contentHeight(double) const
{
    double height = listTop();
    if (showsEmptyText())
        height +=
            G::emptyPadding + FacetPainting::lineHeight(uiFont(12.5, Weight::regular, this), this) + G::emptyPadding;
    else
        height += std::min(listHeight(true), mostListHeight());
    return height + G::bottomPadding;
}

NoteRow* NotePopover::makeRow(const QuickNote& note)
{
    auto* row = new NoteRow(note, m_controller, m_scheduler, m_yellow, m_list);
    row->setMostHeight(mostListHeight());
    const QUuid id = note.id;
    row->onEnter = [this, id] { withAnimation(G::expandSpring, [&] { m_expandedNote = id; }); };
    row->onLeave = [this, id] {
        withAnimation(G::expandSpring, [&] {
            // Only its own expansion: the row entered next may have set its id already.
            if (m_expandedNote() == id)
                m_expandedNote = std::nullopt;
        });
    };
    row->onResize = [this] { layoutList(); };
    if (m_expandedNote() == id)
        withAnimation({}, [&] { row->setExpanded(true); });
    return row;
}

void NotePopover::notesChanged()
{
    layoutList();
    update();
    heightMayHaveChanged();
}

void NotePopover::layoutList()
{
    // Making a row that opens at once reports its first frame from inside.
    if (m_layingOut)
        return;
    const QScopedValueRollback guard(m_layingOut, true);
    m_list->setGeometry(FacetPainting::snapped(
        QRectF(0, listTop(), width(), showsEmptyText() ? 0.0 : std::min(listHeight(false), mostListHeight()))));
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

void NotePopover::scrollList()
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

bool NotePopover::revealOpenRow()
{
    if (!m_reveal)
        return false;
    double top = double(m_first) * pitch();
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        const double height = row->currentHeight(width());
        if (row->note().id == *m_reveal) {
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

void NotePopover::relistRows()
{
    const QList<QuickNote>& notes = m_controller.notes();
    // Open rows above the view push it down by what they add; at most the view's height each.
    double added = 0;
    for (const auto& row : m_rows) {
        if (row)
            added += std::max(0.0, row->currentHeight(width()) - restingHeight());
    }
    const double offset = m_list->offset();
    const auto [first, last] =
        KeyedRows::rangeBetween(offset - added, offset + mostListHeight(), pitch(), notes.size(), spareRows);
    m_first = first;
    m_rows = KeyedRows::relist(
        m_rows, notes.mid(first, last - first), [](const NoteRow* row) { return row->note().id; },
        [](const QuickNote& note) { return note.id; }, [](NoteRow* row, const QuickNote& note) { row->setNote(note); },
        [this](const QuickNote& note) { return QPointer<NoteRow>(makeRow(note)); });
}

void NotePopover::expansionChanged()
{
    // An opening row is kept in view as it grows: at the end of the list too, it opens in full.
    m_reveal = m_expandedNote();
    // A copy: each row that opens or closes lays the list out again, which may relist it.
    const QList<QPointer<NoteRow>> rows = m_rows;
    if (KeyedRows::applyExpansion(rows, m_expandedNote(), [](const NoteRow* row) { return row->note().id; }))
        heightMayHaveChanged();
}

void NotePopover::resizeEvent(QResizeEvent*) { placeChildren(); }

void NotePopover::placeChildren()
{
    const double header = headerHeight();
    const QSizeF save = m_save->naturalSize();
    m_save->setGeometry(
        QRectF(width() - save.width(), (header - save.height()) / 2, save.width(), save.height()).toAlignedRect());
    const double tileTop = header + G::spacing;
    m_editor->setGeometry(FacetPainting::snapped(
        QRectF(G::editorPadding, tileTop + G::editorPadding, width() - 2 * G::editorPadding, G::editorHeight)));
    layoutList();
}

void NotePopover::placeRows()
{
    double y = double(m_first) * pitch() - m_list->offset();
    const double most = mostListHeight();
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        // Wherever it is, an open row may take the whole view: the list scrolls to show it.
        row->setMostHeight(most);
        const double height = row->currentHeight(width());
        row->setGeometry(FacetPainting::snapped(QRectF(0, y, width(), height)));
        y += height + G::rowSpacing;
    }
}

void NotePopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double header = headerHeight();
    const QFont hintFont = uiFont(10, Weight::regular, this);
    // A save that could not reach the disk says so where the hint is, until the store writes again.
    const std::optional<QString> notice = m_controller.saveNotice();
    const QString& hintText = notice ? *notice : hint;
    const double hintWidth = FacetPainting::textWidth(hintText, hintFont, this);
    const double hintRight = m_save->x() - FacetGeometry::defaultSpacing;
    drawTextLine(painter, QRectF(0, 0, hintRight - hintWidth, header), QStringLiteral("Quick Note"),
                 uiFont(14, Weight::semibold, this), Qt::white, Qt::ElideNone);
    drawTextLine(painter, QRectF(hintRight - hintWidth, 0, hintWidth + 1, header), hintText, hintFont,
                 notice ? colorFromHex(QStringLiteral("#FF453A")) : white(0.35), Qt::ElideNone);

    const QRectF tile(0, header + G::spacing, width(), editorTileHeight());
    painter.fillPath(continuousRoundedRect(tile, G::editorRadius), white(0.06));

    if (showsEmptyText()) {
        const QFont emptyFont = uiFont(12.5, Weight::regular, this);
        drawTextLine(painter,
                     QRectF(0, tile.bottom() + G::spacing + G::emptyPadding, width(),
                            FacetPainting::lineHeight(emptyFont, this)),
                     QStringLiteral("No saved notes yet"), emptyFont, white(0.4), Qt::ElideRight, Qt::AlignCenter);
    }
}
