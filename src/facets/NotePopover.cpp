/*
 * The Note card stacks a header (title, hint, Save button), the editor tile and a list of
 * saved-note rows. The list is managed by an ExpandingRowList that matches rows to notes by id.
 * Subscriptions tie it to shared state: a change to the notes re-lays the list out and reports a
 * possible height change; a change to expandedNote opens and closes rows; a save notice repaints
 * the hint. Hovering a row writes expandedNote under the expand spring, so that shared value alone
 * decides which row is open. m_probe is a hidden row used only to measure a collapsed row.
 */
#include "facets/NotePopover.h"

#include "controllers/NoteController.h"
#include "controls/LabelButton.h"
#include "core/Animation.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/NoteEditor.h"
#include "facets/NoteRow.h"
#include "facets/RowViewport.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/TextDrawing.h"

#include <QPainter>

#include <algorithm>

namespace G = FacetGeometry::Note;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

namespace {
// Shown in the header unless the controller has a save notice.
const QString hint = QStringLiteral("\u21b5 save \u00b7 \u21e7\u21b5 newline");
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
      m_probe(new NoteRow(QuickNote{}, controller, scheduler, yellow, this)),
      m_rows(*m_list, controller.notes,
             {
                 .rowKey = [](const NoteRow& row) { return row.note().id; },
                 .itemKey = [](const QuickNote& note) { return note.id; },
                 .makeRow = [this](const QuickNote& note) { return makeRow(note); },
                 .updateRow = [](NoteRow& row, const QuickNote& note) { row.setNote(note); },
                 .currentRowHeight = [this](const NoteRow& row) { return row.currentHeight(width()); },
                 .targetRowHeight = [this](const NoteRow& row) { return row.targetHeight(width()); },
                 .restingHeight = [this] { return restingHeight(); },
                 .mostViewHeight = [this] { return mostListHeight(); },
                 .width = [this] { return double(width()); },
                 .rowSpacing = G::rowSpacing,
                 .spareRows = 4,
             })
{
    m_probe->hide();
    setAttribute(Qt::WA_NoSystemBackground);
    m_save->setLabelText(QStringLiteral("+ Save"), 12, Weight::semibold);
    m_save->setColor(yellow);
    m_save->setLeadingPadding(G::saveLeadingPadding);
    // Same action as Return in the editor.
    connect(m_save, &QAbstractButton::clicked, this, [this] { m_controller.save(); });
    m_notes = controller.notes.subscribe([this](const QList<QuickNote>&) { notesChanged(); });
    m_expanded = expandedNote.subscribeLater([this](const std::optional<QUuid>&) { expansionChanged(); });
    m_saveNotice = controller.saveNotice.subscribeLater([this](const std::optional<QString>&) { update(); });
}

QList<NoteRow*> NotePopover::rows() const
{
    QList<NoteRow*> result;
    for (const auto& row : m_rows.rows())
        result.append(row.data());
    return result;
}

NoteRow* NotePopover::row(const QUuid& id) const { return m_rows.row(id); }

double NotePopover::headerHeight() const
{
    // The header is as tall as the tallest of the title line, the hint line and the Save button.
    return std::max({FacetPainting::lineHeight(uiFont(14, Weight::semibold, this), this),
                     FacetPainting::lineHeight(uiFont(10, Weight::regular, this), this),
                     m_save->naturalSize().height()});
}

double NotePopover::editorTileHeight() const { return G::editorPadding + G::editorHeight + G::editorPadding; }

bool NotePopover::showsEmptyText() const { return m_controller.notes().isEmpty(); }

double NotePopover::listTop() const { return headerHeight() + G::spacing + editorTileHeight() + G::spacing; }

double NotePopover::mostListHeight() const
{
    // Never less than one resting row. If the card limit leaves 40 points below listTop but a row
    // needs 44, the list gets 44.
    return std::max(restingHeight(), FacetGeometry::Card::mostViewHeight - listTop() - G::bottomPadding);
}

double NotePopover::restingHeight() const { return m_probe->collapsedHeight(width()); }

double NotePopover::contentHeight(double) const
{
    // The width argument is unused; every measurement uses width().
    double height = listTop();
    if (showsEmptyText())
        height +=
            G::emptyPadding + FacetPainting::lineHeight(uiFont(12.5, Weight::regular, this), this) + G::emptyPadding;
    else
        height += std::min(m_rows.targetHeight(), mostListHeight());
    return height + G::bottomPadding;
}

NoteRow* NotePopover::makeRow(const QuickNote& note)
{
    auto* row = new NoteRow(note, m_controller, m_scheduler, m_yellow, m_list);
    // The row cuts its expanded text to what this list can show.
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
    // A row that grows or shrinks re-lays out the list so the rows below it move.
    row->onResize = [this] { layoutList(); };
    // A row made for the note that is already expanded (for example, scrolled into view) opens
    // inside withAnimation({}) instead of under the expand spring.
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

void NotePopover::layoutList() { m_rows.layout(listTop()); }

void NotePopover::expansionChanged()
{
    // Reports a height change only when some row actually opened or closed.
    if (m_rows.setExpanded(m_expandedNote()))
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
    // Runs last because listTop depends on the header height.
    layoutList();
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
    // The hint ends one default spacing left of the Save button; the title gets the space to the
    // left of the hint and is not elided.
    const double hintRight = m_save->x() - FacetGeometry::defaultSpacing;
    drawTextLine(painter, QRectF(0, 0, hintRight - hintWidth, header), QStringLiteral("Quick Note"),
                 uiFont(14, Weight::semibold, this), Qt::white, Qt::ElideNone);
    drawTextLine(painter, QRectF(hintRight - hintWidth, 0, hintWidth + 1, header), hintText, hintFont,
                 notice ? colorFromHex(QStringLiteral("#FF453A")) : white(0.35), Qt::ElideNone);

    // The tile is drawn behind the editor, whose own background is transparent.
    const QRectF tile(0, header + G::spacing, width(), editorTileHeight());
    painter.fillPath(continuousRoundedRect(tile, G::editorRadius), white(0.06));

    if (showsEmptyText()) {
        const QFont emptyFont = uiFont(12.5, Weight::regular, this);
        // Placed one emptyPadding below the tile's spacing, matching what contentHeight reserves.
        drawTextLine(painter,
                     QRectF(0, tile.bottom() + G::spacing + G::emptyPadding, width(),
                            FacetPainting::lineHeight(emptyFont, this)),
                     QStringLiteral("No saved notes yet"), emptyFont, white(0.4), Qt::ElideRight, Qt::AlignCenter);
    }
}
