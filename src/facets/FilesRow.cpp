/*
 * A file-tray row widget that places a drag area and copy and remove buttons in a band, and draws
 * a preview tile below them as the row expands. A single progress value, animated through the
 * scheduler, drives everything: each step calls frame(), which re-places the children, repaints
 * and fires onResize so the owner can re-stack rows by currentHeight(). Heights run linearly from
 * the collapsed height (the drag area alone) to the expanded one (padding, drag area, spacing,
 * preview, padding). The owner sets expansion through setExpanded; the row only reports the
 * pointer through onEnter and onLeave.
 */
#include "facets/FilesRow.h"

#include "controls/LabelButton.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/FileDragView.h"
#include "facets/FileIcons.h"
#include "facets/FileRowContent.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedClip.h"
#include "paint/ScopedOpacity.h"

#include <QPainter>

namespace G = FacetGeometry::Files;
using Weight = Fonts::Weight;

FilesRow::FilesRow(const ShelfItem& item, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent),
      m_item(item),
      m_dragArea(new FileDragView(scheduler, this)),
      m_content(new FileRowContent),
      m_copy(new LabelButton(this)),
      m_remove(new LabelButton(this)),
      m_progress(scheduler, 0.0, [this] { frame(); })
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_dragArea->setFocusPolicy(Qt::NoFocus);
    m_dragArea->setContent(m_content);
    m_content->setName(item.shownName());
    // Looked up once here; paintEvent falls back to it whenever the preview source gives no image.
    m_icon = fileIcon(item.path());
    m_content->setIcon(m_icon);

    m_copy->setFrameSize({G::copyWidth, G::buttonHeight});
    m_copy->setToolTip(QStringLiteral("Copy to clipboard"));
    // Gives the copy button its first symbol and color; nothing else sets them before the first
    // copy.
    setCopied(false);
    m_remove->setFrameSize({G::removeWidth, G::buttonHeight});
    m_remove->setSymbol("xmark"_symbol, 11, Weight::semibold);
    m_remove->setColor(white(0.45));
}

void FilesRow::setSizeText(const QString& text) { m_content->setSizeText(text); }

void FilesRow::setThumbnailSource(std::function<QImage()> source) { m_content->setThumbnailSource(std::move(source)); }

void FilesRow::setCopied(bool copied)
{
    m_copied = copied;
    if (copied) {
        m_copy->setSymbol("checkmark"_symbol, 13, Weight::regular);
        m_copy->setColor(FacetPainting::green());
    } else {
        m_copy->setSymbol("doc.on.doc"_symbol, 13, Weight::regular);
        m_copy->setColor(white(0.6));
    }
}

void FilesRow::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_progress.set(expanded ? 1.0 : 0.0);
    // The first frame now: a change without animation has landed already.
    frame();
}

double FilesRow::collapsedHeight() { return G::dragAreaHeight; }

double FilesRow::expandedHeight()
{
    return G::rowExpandedVerticalPadding + G::dragAreaHeight + G::rowInnerSpacing + G::previewHeight
        + G::rowExpandedVerticalPadding;
}

double FilesRow::currentHeight() const
{
    // Only values below zero are cut off, so the row never gets shorter than collapsed; a value
    // above 1 is not capped here. At progress 0.5 the height is collapsed plus half of (two
    // paddings + spacing + preview).
    const double progress = std::max(0.0, m_progress.value());
    return collapsedHeight() + progress * (expandedHeight() - collapsedHeight());
}

double FilesRow::targetHeight() const { return m_expanded ? expandedHeight() : collapsedHeight(); }

QRectF FilesRow::previewRect() const
{
    const double progress = std::max(0.0, m_progress.value());
    // The top padding grows with progress, so the preview moves down with the drag area. At 0 it
    // starts right under the drag area; at 1 it sits one padding lower, matching expandedHeight.
    const double top = progress * G::rowExpandedVerticalPadding + G::dragAreaHeight + G::rowInnerSpacing;
    return {G::rowHorizontalPadding, top, width() - 2 * G::rowHorizontalPadding, G::previewHeight};
}

// Calls the source on each query; an unset source counts as no preview.
bool FilesRow::showsPreviewImage() const { return m_preview && !m_preview().isNull(); }

void FilesRow::enterEvent(QEnterEvent*)
{
    if (onEnter)
        onEnter();
}

void FilesRow::leaveEvent(QEvent*)
{
    if (onLeave)
        onLeave();
}

void FilesRow::resizeEvent(QResizeEvent*) { placeChildren(); }

void FilesRow::frame()
{
    // Children are placed before onResize runs, so the owner sees the new positions.
    placeChildren();
    update();
    if (onResize)
        onResize();
}

void FilesRow::placeChildren()
{
    const double progress = std::max(0.0, m_progress.value());
    // Builds the row from the right: remove at the right padding, copy one item spacing to its
    // left, and the drag area filling what is left from the left padding. Buttons are centred in
    // the drag-area band, which moves down by progress times the padding.
    const double top = progress * G::rowExpandedVerticalPadding;
    const double right = width() - G::rowHorizontalPadding;
    const double buttonTop = top + (G::dragAreaHeight - G::buttonHeight) / 2;
    const QRectF remove(right - G::removeWidth, buttonTop, G::removeWidth, G::buttonHeight);
    const QRectF copy(remove.left() - G::rowItemSpacing - G::copyWidth, buttonTop, G::copyWidth, G::buttonHeight);
    const QRectF drag(G::rowHorizontalPadding, top, copy.left() - G::rowItemSpacing - G::rowHorizontalPadding,
                      G::dragAreaHeight);
    m_remove->setGeometry(FacetPainting::snapped(remove));
    m_copy->setGeometry(FacetPainting::snapped(copy));
    m_dragArea->setGeometry(FacetPainting::snapped(drag));
}

void FilesRow::paintEvent(QPaintEvent*)
{
    // Clamped so tile alpha and opacity stay in range. At 0 nothing is drawn; the children still
    // paint themselves.
    const double progress = std::clamp(m_progress.value(), 0.0, 1.0);
    if (progress <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), G::rowRadius), white(0.05 * progress));

    // The fade and the rounded clip stay in effect for everything drawn after them in this method.
    ScopedOpacity fade(painter, progress);
    const QRectF box = previewRect();
    const QPainterPath shape = continuousRoundedRect(box, G::previewRadius);
    ScopedClip clip(painter, shape);
    painter.fillPath(shape, black(0.35));
    // The source is called once and its result reused.
    const QImage preview = m_preview ? m_preview() : QImage();
    if (!preview.isNull()) {
        FacetPainting::drawImageFitted(painter, box, preview);
        // A real preview replaces the icon.
        return;
    }
    const QRectF iconRoom = box.adjusted(G::previewIconPadding, G::previewIconPadding, -G::previewIconPadding,
                                         -G::previewIconPadding);
    // The icon gets the largest centred square in the padded box; e.g. a 300×150 box with padding
    // 20 gives a 110-point square.
    const double side = std::min(iconRoom.width(), iconRoom.height());
    // The padding can leave no room in a narrow box; then no icon is drawn.
    if (side > 0 && !m_icon.isNull()) {
        const QRectF square(iconRoom.center().x() - side / 2, iconRoom.center().y() - side / 2, side, side);
        m_icon.paint(&painter, square.toAlignedRect(), Qt::AlignCenter);
    }
}
