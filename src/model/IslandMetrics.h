#pragma once

#include <QRectF>
#include <QSizeF>

/// The island's geometry on the current display, in points. The defaults are the model's initial
/// value; placing the panel replaces the whole value and changes only `notchSize`.
struct IslandMetrics {
    /// The island's own size on a display without a camera housing (every Linux display).
    static constexpr QSizeF kNotchlessSize{196, 32};
    /// The panel that carries the island, hanging from the top edge of the display.
    static constexpr QSizeF kPanelSize{880, 720};
    /// The expanded island's height while a file drag hovers over it.
    static constexpr double kDropTargetHeight = 172;

    QSizeF notchSize = kNotchlessSize;
    double collapsedRadius = 17;
    double expandedRadius = 32;
    double notchRadius = 10;
    QSizeF panelSize = kPanelSize;
    QSizeF collapsedSize{280, 34};
    QSizeF expandedSize{480, 200};

    /// A rectangle of `size` hanging from the top edge of the panel, centred on it, in the
    /// panel's coordinates: where the island and its hover areas lie.
    constexpr QRectF hanging(const QSizeF& size) const
    {
        return {(panelSize.width() - size.width()) * 0.5, 0, size.width(), size.height()};
    }

    bool operator==(const IslandMetrics&) const = default;
};
