/*
 * Paints one tray row's drag-area content. The thumbnail is clipped to a rounded square, or the
 * file icon stands in when the thumbnail source yields nothing. The name and size lines sit
 * stacked to its right, centred as one block. The setters only store and repaint. The thumbnail is
 * pulled at every paint, so one that arrives later shows at the next repaint.
 */
#include "facets/FileRowContent.h"

#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedClip.h"
#include "paint/TextDrawing.h"

#include <QIcon>
#include <QPainter>

namespace G = FacetGeometry::Files;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

FileRowContent::FileRowContent(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void FileRowContent::setName(const QString& name)
{
    m_name = name;
    update();
}

void FileRowContent::setSizeText(const QString& text)
{
    m_sizeText = text;
    update();
}

QRectF FileRowContent::thumbnailRect() const
{
    // A square of the thumbnail side, at the left edge and centred vertically. For example, a
    // 50-high row with a side of 40 puts it at y 5.
    return {0, (height() - G::thumbnailSide) / 2, G::thumbnailSide, G::thumbnailSide};
}

QRectF FileRowContent::textRect() const
{
    // Text starts past the thumbnail and its spacing; the width is clamped at zero for a row
    // narrower than that.
    const double left = G::thumbnailSide + G::rowItemSpacing;
    return {left, 0, std::max(0.0, width() - left), double(height())};
}

QString FileRowContent::shownName() const
{
    return elidedLine(m_name, uiFont(12.5, Weight::regular, this), textRect().width(), Qt::ElideRight, this);
}

void FileRowContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF thumb = thumbnailRect();
    // Without a source, or with a null image from it, the icon is drawn instead; with neither, the
    // square stays empty.
    const QImage thumbnail = m_thumbnail ? m_thumbnail() : QImage();
    if (!thumbnail.isNull()) {
        ScopedClip clip(painter, continuousRoundedRect(thumb, G::thumbnailRadius));
        FacetPainting::drawImageFilled(painter, thumb, thumbnail);
    } else if (!m_icon.isNull()) {
        ScopedClip clip(painter, continuousRoundedRect(thumb, G::thumbnailRadius));
        m_icon.paint(&painter, thumb.toAlignedRect(), Qt::AlignCenter);
    }

    // The same name font `shownName` measures with, so the reported cut matches what is drawn.
    const QFont nameFont = uiFont(12.5, Weight::regular, this);
    const QFont sizeFont = uiFont(10.5, Weight::regular, this);
    const double nameHeight = FacetPainting::lineHeight(nameFont, this);
    const double sizeHeight = FacetPainting::lineHeight(sizeFont, this);
    const QRectF text = textRect();
    // Centres the two lines as one block: its top is the text centre minus half of both line
    // heights plus the gap between them.
    const double top = text.center().y() - (nameHeight + G::nameSizeSpacing + sizeHeight) / 2;
    drawTextLine(painter, QRectF(text.left(), top, text.width(), nameHeight), m_name, nameFont, Qt::white);
    drawTextLine(painter, QRectF(text.left(), top + nameHeight + G::nameSizeSpacing, text.width(), sizeHeight),
                 m_sizeText, sizeFont, white(0.45));
}
