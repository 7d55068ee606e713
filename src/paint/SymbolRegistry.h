#pragma once

#include "paint/Fonts.h"
#include "paint/SymbolName.h"

#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QStringList>

#include <memory>

class QPainter;
class QSvgRenderer;

/// The symbol images every view draws by name: small monochrome drawings made for this program
/// (SVG in the ":/symbols" resource, one file per name, drawn on a 24-unit grid in black, with
/// white marking what is cut out of the black beneath it). They are tinted at paint time and
/// cached by name, size, weight, colour and device pixel ratio.
///
/// Sizes are the point size a layout gives for the symbol ("symbol at 15"): the drawing's
/// 24-unit square spans `boxSide(size)` logical pixels. Weights thicken the strokes and grow
/// the filled shapes. A name nobody registered draws a crossed box and is logged once.
///
/// Where the layouts leave the choice, these names stand: the Note tab and the Quick Note
/// section "note.text", the General section "gearshape", the Appearance section
/// "rectangle.topthird.inset.filled", the File Tray section "tray.full", a drive that is not
/// internal "externaldrive".
///
/// Main thread only.
class SymbolRegistry {
public:
    SymbolRegistry();
    ~SymbolRegistry();
    SymbolRegistry(const SymbolRegistry&) = delete;
    SymbolRegistry& operator=(const SymbolRegistry&) = delete;

    /// The registry every view shares.
    static SymbolRegistry& shared();

    /// Every registered name, sorted.
    QStringList names() const;
    bool contains(SymbolName name) const { return contains(name.toString()); }
    bool contains(const QString& name) const;

    /// The side of the square a symbol of `pointSize` is drawn in, in logical pixels.
    static double boxSide(double pointSize);

    /// The symbol tinted `color`, `boxSide(pointSize)` logical pixels square (rounded to whole
    /// device pixels), rendered for `devicePixelRatio` (the image carries that ratio). Unknown
    /// names give the fallback.
    QImage image(SymbolName name, double pointSize, Fonts::Weight weight, const QColor& color,
                 double devicePixelRatio);

    /// Draws the symbol centred in `frame` at the painter's device pixel ratio, on whole device
    /// pixels where the painter only translates and scales.
    void paint(QPainter& painter, const QRectF& frame, SymbolName name, double pointSize, Fonts::Weight weight,
               const QColor& color);

    int cacheHits() const { return m_hits; }
    int cacheMisses() const { return m_misses; }
    void clearCache();

private:
    QSvgRenderer* renderer(const QString& name, Fonts::Weight weight);
    QImage render(const QString& name, double pointSize, Fonts::Weight weight, const QColor& color,
                  double devicePixelRatio);
    void warnUnknown(const QString& name);

    QSet<QString> m_names;
    QHash<QString, std::shared_ptr<QSvgRenderer>> m_renderers; // by name and weight
    QCache<QString, QImage> m_images;
    QSet<QString> m_warned;
    int m_hits = 0;
    int m_misses = 0;
};
