#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;

/// The program's typeface: Inter (the `fonts-inter` package), registered from its files once,
/// in the weights the views use. Sizes are logical pixels (one point of a layout is one pixel
/// before device scaling), fractional sizes included.
class Fonts {
public:
    enum class Weight { regular, medium, semibold, bold };

    /// Registers the Inter files with the application's font database once the application object
    /// exists (later calls, `ui` among them, only answer). Returns whether Inter is available;
    /// without it text falls back to the default sans-serif.
    static bool registerInter();

    /// The family every view draws with: "Inter", or the default sans-serif without it.
    static QString family();

    /// The interface font at `pixelSize` logical pixels in `weight`, for drawing on `target` (a
    /// widget or image; the primary screen when none), whose logical DPI turns the size into the
    /// point size the font keeps. The font keeps a fractional size such as 11.5, but Qt 6.4 loads
    /// faces at whole pixels: text painted through `drawTextLine` or measured with `TextMetrics`
    /// keeps the fraction, a label or editor given this font shows the nearest whole size.
    static QFont ui(double pixelSize, Weight weight = Weight::regular, const QPaintDevice* target = nullptr);

    /// The logical DPI text on `target` is measured in (the primary screen's when none; 96
    /// without a screen).
    static double logicalDpiOf(const QPaintDevice* target);

    /// The QFont weight of `weight`.
    static QFont::Weight qtWeight(Weight weight);
};
