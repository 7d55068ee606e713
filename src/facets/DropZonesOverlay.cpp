#include "facets/DropZonesOverlay.h"

#include "app/ViewHelpers.h"
#include "island/Fonts.h"
#include "island/Insets.h"
#include "island/RoundedShapes.h"
#include "island/SymbolRegistry.h"
#include "island/TextDrawing.h"

#include <QPainter>

namespace {
const Insets padding{36, 20, 20, 20};
constexpr double zoneGap = 12;
constexpr double zoneRadius = 16;
constexpr double borderWidth = 1.8;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}
} // namespace

DropZonesOverlay::DropZonesOverlay(const ViewEnvironment&, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

DropZonesOverlay::~DropZonesOverlay() = default;

void DropZonesOverlay::setHovered(std::optional<DropZone> zone)
{
    if (zone == m_hovered)
        return;
    m_hovered = zone;
    update();
}

void DropZonesOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row = padding.inset(rect());
    const double zoneWidth = (row.width() - zoneGap) / 2;
    struct Zone {
        DropZone zone;
        QColor color;
        SymbolName symbol;
        QString label;
    };
    const Zone zones[] = {{DropZone::copy, colorFromHex(QStringLiteral("#30D158")), "doc.on.doc"_symbol,
                           QStringLiteral("Copy")},
                          {DropZone::move, colorFromHex(QStringLiteral("#0A84FF")), "arrow.down.doc"_symbol,
                           QStringLiteral("Move")}};
    double left = row.left();
    for (const Zone& zone : zones) {
        const bool lit = m_hovered == zone.zone;
        const QRectF frame(left, row.top(), zoneWidth, row.height());
        painter.fillPath(continuousRoundedRect(frame, zoneRadius), withAlpha(zone.color, lit ? 0.28 : 0.1));
        QPen dashes(withAlpha(zone.color, lit ? 1.0 : 0.45), borderWidth, Qt::CustomDashLine, Qt::FlatCap,
                    Qt::MiterJoin);
        dashes.setDashPattern({5 / borderWidth, 5 / borderWidth});
        const double inset = borderWidth / 2;
        painter.strokePath(continuousRoundedRect(frame.adjusted(inset, inset, -inset, -inset), zoneRadius - inset),
                           dashes);
        const double middle = frame.center().y();
        SymbolRegistry::shared().paint(painter, QRectF(frame.left(), middle - 30, frame.width(), 30), zone.symbol, 24,
                                       Fonts::Weight::regular, zone.color);
        drawTextLine(painter, QRectF(frame.left(), middle + 8, frame.width(), 18), zone.label,
                     Fonts::ui(13, Fonts::Weight::semibold, this), Qt::white, Qt::ElideRight, Qt::AlignCenter);
        left += zoneWidth + zoneGap;
    }
}
