/*
 * Paints one history entry and turns a left press and release inside it into a call to onPick.
 * From left to right the row holds a square badge, the preview cut to one line, and, while copied,
 * a green mark. previewRect takes whatever width the badge and the mark leave, so the preview
 * shortens while the mark shows. Image entries draw their picture from the shared ClipBadgeImages,
 * which they ask to decode the first time its state is unknown; the row repaints once the picture
 * or the failure is known.
 */
#include "facets/ClipboardRow.h"

#include "facets/ClipBadgeImages.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedClip.h"
#include "paint/SymbolRegistry.h"
#include "paint/TextDrawing.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace G = FacetGeometry::Clipboard;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

namespace {
const QString copiedMark = QStringLiteral("Copied \u2713");
}

ClipboardRow::ClipboardRow(const ClipItem& item, QWidget* parent) : QWidget(parent), m_item(item)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ClipboardRow::setItem(const ClipItem& item)
{
    // The popover calls this for each kept row on every relist, so equal entries skip the repaint.
    if (item == m_item)
        return;
    m_item = item;
    update();
}

void ClipboardRow::setCopied(bool copied)
{
    if (copied == m_copied)
        return;
    m_copied = copied;
    update();
}

double ClipboardRow::rowHeight(const QWidget* widget)
{
    // The height is the tallest of the badge, the preview line and the mark line, plus padding
    // above and below. It does not depend on the entry, so the popover can place rows by index.
    const double content = std::max({G::badgeSide, FacetPainting::lineHeight(uiFont(12.5, Weight::regular, widget), widget),
                                     FacetPainting::lineHeight(uiFont(10.5, Weight::medium, widget), widget)});
    return G::rowVerticalPadding + content + G::rowVerticalPadding;
}

QRectF ClipboardRow::badgeRect() const
{
    // The badge is centred vertically.
    return {G::rowHorizontalPadding, (height() - G::badgeSide) / 2, G::badgeSide, G::badgeSide};
}

double ClipboardRow::markWidth() const
{
    // Zero while not copied, so the preview gets that width back.
    return m_copied ? FacetPainting::textWidth(copiedMark, uiFont(10.5, Weight::medium, this), this) : 0;
}

QRectF ClipboardRow::previewRect() const
{
    // badge, 10, preview, 10, spacer (at least 6), 10, mark: the preview takes what is left.
    const double left = G::rowHorizontalPadding + G::badgeSide + G::rowItemSpacing;
    const double right = width() - G::rowHorizontalPadding - markWidth() - 2 * G::rowItemSpacing - G::markMinimumGap;
    // Clamped at zero, so a very narrow row gives an empty preview rect instead of a negative
    // width.
    return {left, 0, std::max(0.0, right - left), double(height())};
}

QString ClipboardRow::shownPreview() const
{
    // Image entries show the word "Image" instead of their text.
    const QString text = m_item.kind == ClipKind::image ? QStringLiteral("Image") : m_item.text;
    return elidedFirstLine(text, uiFont(12.5, Weight::regular, this), previewRect().width(), this);
}

void ClipboardRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_copied) {
        QColor tint = FacetPainting::green();
        tint.setAlphaF(0.16f);
        // The tint fills the whole row with rounded corners, under the badge and the text.
        painter.fillPath(continuousRoundedRect(QRectF(rect()), G::rowRadius), tint);
    }
    paintBadge(painter, badgeRect());
    // Already cut to one line; drawn as plain text.
    drawTextLine(painter, previewRect(), shownPreview(), uiFont(12.5, Weight::regular, this), Qt::white, Qt::ElideNone);
    if (m_copied) {
        const double width = markWidth();
        // The mark is right-aligned against the row's padding, in the width markWidth reserved for
        // it.
        drawTextLine(painter, QRectF(this->width() - G::rowHorizontalPadding - width, 0, width + 1, height()),
                     copiedMark, uiFont(10.5, Weight::medium, this), FacetPainting::green(), Qt::ElideNone);
    }
}

void ClipboardRow::paintBadge(QPainter& painter, const QRectF& rect)
{
    ScopedClip clip(painter, continuousRoundedRect(rect, G::badgeRadius));
    switch (m_item.kind) {
    case ClipKind::text:
        painter.fillRect(rect, QColor::fromRgbF(0.55f, 0.55f, 0.55f));
        drawTextLine(painter, rect, QStringLiteral("T"), uiFont(11, Weight::bold, this), Qt::white, Qt::ElideNone,
                     Qt::AlignCenter);
        return;
    case ClipKind::link:
        painter.fillRect(rect, FacetPainting::blue());
        SymbolRegistry::shared().paint(painter, rect, "arrow.up.forward"_symbol, 11, Weight::bold, Qt::white);
        return;
    case ClipKind::color:
        // A colour entry's badge is filled with the colour parsed from its text.
        painter.fillRect(rect, colorFromHex(m_item.text));
        return;
    case ClipKind::code:
        painter.fillRect(rect, FacetPainting::purple());
        drawTextLine(painter, rect, QStringLiteral("<>"), uiFont(10, Weight::bold, this), Qt::white, Qt::ElideNone,
                     Qt::AlignCenter);
        return;
    case ClipKind::image:
        break;
    }
    // Decoded once, off the main thread; the purple square stands in until then and for good
    // when the bytes are missing or do not decode.
    const int side = int(std::lround(G::badgeSide * devicePixelRatioF()));
    ClipBadgeImages& images = ClipBadgeImages::shared();
    if (m_item.imagePNG && images.state(m_item.id, side) == ClipBadgeImages::State::ready) {
        QImage picture = images.image(m_item.id, side);
        // Setting the ratio lets drawImage map the device pixels onto the logical badge rect.
        picture.setDevicePixelRatio(devicePixelRatioF());
        painter.drawImage(rect, picture);
        return;
    }
    painter.fillRect(rect, FacetPainting::purple());
    // It only asks while the state is unknown, so a decode in progress or a known failure is not
    // queued again. With the row as context, the callback is dropped if the row is gone.
    if (m_item.imagePNG && images.state(m_item.id, side) == ClipBadgeImages::State::unknown)
        images.request(m_item.id, *m_item.imagePNG, side, this, [this] { update(); });
}

void ClipboardRow::mousePressEvent(QMouseEvent* event)
{
    // Only a left press arms a click; any other press disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClipboardRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press, then a left release still inside the row's rect.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // onPick may be empty, in which case a click does nothing.
    if (click && onPick)
        onPick(m_item);
}
