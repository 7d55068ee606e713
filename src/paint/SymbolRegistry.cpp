#include "paint/SymbolRegistry.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

// Resources compiled into a static library need an explicit reference to be linked in.
static void initSymbolResources() { Q_INIT_RESOURCE(symbols); }

namespace {

Q_LOGGING_CATEGORY(lcSymbols, "quillhaven.symbols", QtWarningMsg)

const QString resourceFolder = QStringLiteral(":/symbols");

// A symbol at point size s fills a square of s × 1.3: its drawing keeps a margin of about two
// of the 24 units, so the visible glyph is about as tall as capital letters and digits of the
// same size are wide.
constexpr double boxPerPoint = 1.3;

/// How much each weight thickens a drawing, in grid units: strokes are scaled, filled shapes
/// get an outline of their own colour.
struct WeightStyle {
    double strokeScale;
    double outline;
};
WeightStyle styleOf(Fonts::Weight weight)
{
    switch (weight) {
    case Fonts::Weight::regular:
        return {1.0, 0.0};
    case Fonts::Weight::medium:
        return {1.12, 0.4};
    case Fonts::Weight::semibold:
        return {1.25, 0.8};
    case Fonts::Weight::bold:
        return {1.4, 1.2};
    }
    return {1.0, 0.0};
}

QByteArray weighted(QByteArray svg, Fonts::Weight weight)
{
    const WeightStyle style = styleOf(weight);
    if (style.outline <= 0)
        return svg;
    // Black strokes thicken; white ones (cuts) keep their width, so gaps stay open.
    static const QRegularExpression element(QStringLiteral("<[^>]*>"));
    static const QRegularExpression strokeWidth(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    const QString text = QString::fromUtf8(svg);
    QString result;
    qsizetype last = 0;
    for (auto tags = element.globalMatch(text); tags.hasNext();) {
        const auto tag = tags.next();
        result += QStringView(text).sliced(last, tag.capturedStart() - last);
        QString scaled = tag.captured(0);
        const auto width = strokeWidth.match(scaled);
        if (width.hasMatch() && !scaled.contains(QStringLiteral("stroke=\"#fff\""))) {
            scaled.replace(width.capturedStart(), width.capturedLength(),
                           QStringLiteral("stroke-width=\"%1\"").arg(width.captured(1).toDouble() * style.strokeScale));
        }
        result += scaled;
        last = tag.capturedEnd();
    }
    result += QStringView(text).sliced(last);
    // Everything drawn without a stroke of its own inherits this outline, so filled shapes grow
    // and white cut-outs shrink, as a bolder cut of a typeface does.
    const qsizetype open = result.indexOf(QStringLiteral("<svg"));
    const qsizetype openEnd = open >= 0 ? result.indexOf(u'>', open) : -1;
    const qsizetype close = result.lastIndexOf(QStringLiteral("</svg>"));
    if (openEnd < 0 || close < openEnd)
        return svg;
    result.insert(close, QStringLiteral("</g>"));
    result.insert(openEnd + 1, QStringLiteral("<g stroke=\"#000\" stroke-width=\"%1\" stroke-linejoin=\"round\">")
                                   .arg(style.outline));
    return result.toUtf8();
}

QString cacheKey(const QString& name, double pointSize, Fonts::Weight weight, const QColor& color, double dpr)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(name)
        .arg(pointSize)
        .arg(int(weight))
        .arg(color.rgba(), 8, 16, QLatin1Char('0'))
        .arg(dpr);
}

/// Turns a black-and-white drawing into coverage and tints it: black adds, white cuts out what
/// lies beneath. Premultiplied, a pixel's red channel is the white in it. (A plain SourceIn fill
/// would paint the cuts too.)
void tint(QImage& image, const QColor& color)
{
    const QRgb shade = color.rgba();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int coverage = std::max(0, qAlpha(row[x]) - qRed(row[x]));
            const int alpha = coverage * qAlpha(shade) / 255;
            row[x] = qRgba(qRed(shade) * alpha / 255, qGreen(shade) * alpha / 255, qBlue(shade) * alpha / 255, alpha);
        }
    }
}

void paintFallback(QPainter& painter, const QRectF& box, const QColor& color)
{
    // A crossed box: plainly a missing drawing, never mistaken for a real symbol.
    const double inset = box.width() * 0.15;
    const QRectF square = box.adjusted(inset, inset, -inset, -inset);
    QPen pen(color, std::max(1.0, box.width() / 14));
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(square);
    painter.drawLine(square.topLeft(), square.bottomRight());
    painter.drawLine(square.topRight(), square.bottomLeft());
}

double sanitizedRatio(double dpr) { return std::isfinite(dpr) && dpr > 0 ? std::min(dpr, 8.0) : 1.0; }

} // namespace

SymbolRegistry::SymbolRegistry() : m_images(8 * 1024 * 1024)
{
    initSymbolResources();
    const QStringList files = QDir(resourceFolder).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString& file : files)
        m_names.insert(file.chopped(4));
}

SymbolRegistry::~SymbolRegistry() = default;

SymbolRegistry& SymbolRegistry::shared()
{
    static SymbolRegistry registry;
    return registry;
}

QStringList SymbolRegistry::names() const
{
    QStringList names(m_names.cbegin(), m_names.cend());
    names.sort();
    return names;
}

bool SymbolRegistry::contains(const QString& name) const { return m_names.contains(name); }

double SymbolRegistry::boxSide(double pointSize)
{
    return (std::isfinite(pointSize) && pointSize > 0 ? std::min(pointSize, 512.0) : 0.0) * boxPerPoint;
}

QImage SymbolRegistry::image(SymbolName symbol, double pointSize, Fonts::Weight weight, const QColor& color,
                             double devicePixelRatio)
{
    const QString name = symbol.toString();
    const double dpr = sanitizedRatio(devicePixelRatio);
    const QString key = cacheKey(name, pointSize, weight, color, dpr);
    if (const QImage* cached = m_images.object(key)) {
        ++m_hits;
        return *cached;
    }
    ++m_misses;
    QImage rendered = render(name, pointSize, weight, color, dpr);
    m_images.insert(key, new QImage(rendered), std::max<qsizetype>(1, rendered.sizeInBytes()));
    return rendered;
}

void SymbolRegistry::paint(QPainter& painter, const QRectF& frame, SymbolName name, double pointSize,
                           Fonts::Weight weight, const QColor& color)
{
    if (!(boxSide(pointSize) > 0))
        return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QImage symbol = image(name, pointSize, weight, color, dpr);
    const QSizeF side = symbol.deviceIndependentSize();
    QPointF topLeft = frame.center() - QPointF(side.width() / 2, side.height() / 2);
    // On whole device pixels the image is copied, not resampled, so the symbol stays crisp.
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() <= QTransform::TxScale) {
        const QPointF device = toDevice.map(topLeft);
        topLeft = toDevice.inverted().map(QPointF(std::round(device.x()), std::round(device.y())));
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(topLeft, side), symbol);
    painter.restore();
}

void SymbolRegistry::clearCache()
{
    m_images.clear();
    m_hits = m_misses = 0;
}

QSvgRenderer* SymbolRegistry::renderer(const QString& name, Fonts::Weight weight)
{
    const QString key = name + u'|' + QString::number(int(weight));
    auto found = m_renderers.find(key);
    if (found != m_renderers.end())
        return found->get();
    QFile file(resourceFolder + u'/' + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto renderer = std::make_shared<QSvgRenderer>(weighted(file.readAll(), weight));
    if (!renderer->isValid())
        return nullptr;
    m_renderers.insert(key, renderer);
    return renderer.get();
}

QImage SymbolRegistry::render(const QString& name, double pointSize, Fonts::Weight weight, const QColor& color,
                              double devicePixelRatio)
{
    const int pixels = std::max(1, static_cast<int>(std::lround(boxSide(pointSize) * devicePixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const bool known = m_names.contains(name);
    QSvgRenderer* svg = known ? renderer(name, weight) : nullptr;
    if (svg) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg->render(&painter, QRectF(0, 0, pixels, pixels));
        painter.end();
        tint(image, color);
    } else {
        warnUnknown(name);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintFallback(painter, QRectF(0, 0, pixels, pixels), color);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

void SymbolRegistry::warnUnknown(const QString& name)
{
    if (m_warned.contains(name))
        return;
    m_warned.insert(name);
    qCWarning(lcSymbols) << "Symbol: no drawing for" << name << "- drawing a crossed box";
}
