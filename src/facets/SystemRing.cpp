#include "facets/SystemRing.h"

#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/SystemFigure.h"
#include "paint/Colors.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace G = FacetGeometry::System;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

SystemRing::SystemRing(Scheduler& scheduler, QString label, QColor color, std::optional<int> reading,
                       QWidget* parent)
    : QWidget(parent),
      m_label(std::move(label)),
      m_color(std::move(color)),
      m_reading(reading),
      // A moving ring redraws only what its arc changes: it eases for most of every second.
      m_fraction(scheduler, target(reading), [this] { arcMoved(); }),
      m_arc(arcFor(target(reading)))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The facet is read-only: the pointer goes on to what holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double SystemRing::target(std::optional<int> reading) { return reading ? std::clamp(*reading, 0, 100) / 100.0 : 0; }

QString SystemRing::text() const { return m_reading ? QString::number(*m_reading) : SystemFigure::unmeasured; }

void SystemRing::setReading(std::optional<int> reading)
{
    if (reading == m_reading)
        return;
    m_reading = reading;
    update(ringArea()); // the figure; the arc moves on its own frames
    // A value that lands at once (animations off) is drawn at once.
    if (reading)
        m_fraction.set(target(reading), G::gaugeCurve);
    else
        m_fraction.jump(0);
    arcMoved();
}

void SystemRing::place(const QRect& area, const QRectF& frame, const QRectF& label)
{
    m_frame = frame;
    m_labelLine = label;
    setGeometry(area);
}

QRect SystemRing::ringArea() const
{
    return m_frame.adjusted(-G::ringOverdraw, -G::ringOverdraw, G::ringOverdraw, G::ringOverdraw).toAlignedRect();
}

SystemRing::Arc SystemRing::arcFor(double fraction)
{
    // From 12 o'clock, clockwise.
    return {int(std::lround(-std::min(fraction, 1.0) * 360 * 16)), fraction > 0};
}

QRect SystemRing::arcChange(const Arc& from, const Arc& to) const
{
    if (from == to)
        return {};
    // In degrees clockwise from 12 o'clock. The arc is drawn as a curve for each quarter turn;
    // a quarter that ends inside the arc is a different curve from the whole quarter, so the
    // pixels can differ from the start of the quarter where the shorter arc ends on.
    const double shorter = -std::max(from.drawn ? from.span : 0, to.drawn ? to.span : 0) / 16.0;
    const double longer = -std::min(from.drawn ? from.span : 0, to.drawn ? to.span : 0) / 16.0;
    const double start = 90 * std::floor(shorter / 90);
    const double radius = m_frame.width() / 2;
    auto point = [&](double degrees) {
        const double radians = qDegreesToRadians(degrees);
        return QPointF(m_frame.center().x() + radius * std::sin(radians),
                       m_frame.center().y() - radius * std::cos(radians));
    };
    QRectF swept = QRectF(point(start), point(longer)).normalized();
    for (double quarter = start + 90; quarter < longer; quarter += 90)
        swept |= QRectF(point(quarter), QSizeF(0, 0));
    // Half the line and its round cap on either side, and the antialiased edge beyond.
    const double reach = G::ringLine / 2 + 1.5;
    return swept.adjusted(-reach, -reach, reach, reach).toAlignedRect() & ringArea();
}

void SystemRing::arcMoved()
{
    const Arc arc = arcFor(m_fraction.value());
    if (arc == m_arc)
        return; // the same pixels: most of an ease-out's tail
    update(arcChange(m_arc, arc));
    m_arc = arc;
}

namespace {

/// Whether any rectangle of `region` meets `area`, exactly.
bool meets(const QRegion& region, const QRectF& area)
{
    return std::any_of(region.begin(), region.end(), [&](const QRect& rect) { return QRectF(rect).intersects(area); });
}

} // namespace

void SystemRing::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRing(painter, event->region());
    // Exactly: the ring's own frames reach down to just above its label.
    if (meets(event->region(), m_labelLine))
        drawTextLine(painter, m_labelLine, m_label, uiFont(10.5, Weight::medium, this), white(0.65), Qt::ElideNone,
                     Qt::AlignCenter);
}

void SystemRing::paintRing(QPainter& painter, const QRegion& dirty) const
{
    const double ratio = painter.device()->devicePixelRatioF();
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale) {
        paintFigure(painter, ratio);
        return;
    }
    // Only the part the repaint reaches, on a picture of its own: the rasteriser works over the
    // whole device it draws on, and a moving ring's frame asks for a sliver of its square. The
    // picture keeps the device's pixel grid, so its pixels are the ones drawn in place.
    const QRectF area = m_frame.adjusted(-G::ringOverdraw, -G::ringOverdraw, G::ringOverdraw, G::ringOverdraw);
    const QRectF part = QRectF((dirty & area.toAlignedRect()).boundingRect()) & area;
    const QRect pixels = device.mapRect(part).toAlignedRect();
    if (pixels.isEmpty())
        return;
    QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter picturePainter(&picture);
    picturePainter.setRenderHint(QPainter::Antialiasing);
    picturePainter.setTransform(device * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
    paintFigure(picturePainter, ratio);
    picturePainter.end();
    painter.drawImage(device.inverted().mapRect(QRectF(pixels)), picture, QRectF(picture.rect()));
}

void SystemRing::paintFigure(QPainter& painter, double ratio) const
{
    // The track and the figure change once a second at most; the arc moves on every frame.
    const QRectF area = m_frame.adjusted(-G::ringOverdraw, -G::ringOverdraw, G::ringOverdraw, G::ringOverdraw);
    const QPointF origin(std::floor(area.left() * ratio) / ratio, std::floor(area.top() * ratio) / ratio);
    painter.drawPixmap(origin, face(m_frame.translated(-origin), ratio));

    if (!m_arc.drawn)
        return;
    QPen pen(m_color, G::ringLine);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // On the circle inscribed in the frame: half the line lies outside.
    painter.drawArc(m_frame, 90 * 16, m_arc.span);
}

QPixmap SystemRing::face(const QRectF& frame, double ratio) const
{
    const FaceKey key{text(), ratio, logicalDpiY(), frame.topLeft()};
    if (m_faceKey == key)
        return m_face;

    // The figure is drawn over a copy of the track, which stays as long as the place and the ratio.
    const std::pair trackKey{ratio, frame.topLeft()};
    if (m_trackKey != trackKey) {
        const QSizeF size(frame.right() + G::ringOverdraw + 1, frame.bottom() + G::ringOverdraw + 1);
        QPixmap track((size * ratio).toSize());
        track.setDevicePixelRatio(ratio);
        track.fill(Qt::transparent);
        QPainter painter(&track);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(white(0.12), G::ringLine);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(frame);
        painter.end();
        m_trackKey = trackKey;
        m_track = track;
    }
    QPixmap pixmap = m_track.copy();
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCentre(painter, frame);
    painter.end();
    m_faceKey = key;
    m_face = pixmap;
    return pixmap;
}

void SystemRing::paintCentre(QPainter& painter, const QRectF& frame) const
{
    const QFont valueFont = uiFont(17, Weight::semibold, this);
    const QString number = text();
    if (!m_reading) {
        drawTextLine(painter, frame, number, valueFont, white(SystemFigure::unmeasuredOpacity), Qt::ElideNone,
                     Qt::AlignCenter);
        return;
    }
    // The number and "%" on one baseline, centred in the ring.
    const QFont percentFont = uiFont(10, Weight::semibold, this);
    const double numberWidth = monoDigitsWidth(number, valueFont, this);
    const double percentWidth = FacetPainting::textWidth(QStringLiteral("%"), percentFont, this);
    const TextMetrics valueMetrics(valueFont, this);
    const TextMetrics percentMetrics(percentFont, this);
    const double ascent = std::max(valueMetrics.ascent(), percentMetrics.ascent());
    const double descent = std::max(valueMetrics.descent(), percentMetrics.descent());
    const double baseline = frame.center().y() - (ascent + descent) / 2 + ascent;
    double x = frame.center().x() - (numberWidth + G::gaugeValueSpacing + percentWidth) / 2;
    drawMonoDigits(painter, QRectF(x, baseline - valueMetrics.ascent(), numberWidth + 1, valueMetrics.height()), number,
                   valueFont, Qt::white, Qt::AlignLeft | Qt::AlignTop);
    x += numberWidth + G::gaugeValueSpacing;
    drawMonoDigits(painter, QRectF(x, baseline - percentMetrics.ascent(), percentWidth + 1, percentMetrics.height()),
                   QStringLiteral("%"), percentFont, white(0.6), Qt::AlignLeft | Qt::AlignTop);
}
