#pragma once

#include <QSizeF>

/// The island's geometry on the current display, in points. The defaults are the model's initial
/// value; placing the panel replaces the whole value and changes only `notchSize`.
struct IslandMetrics {
    QSizeF notchSize{196, 32};
    double collapsedRadius = 17;
    double expandedRadius = 32;
    double notchRadius = 10;
    QSizeF panelSize{880, 720};
    QSizeF collapsedSize{280, 34};
    QSizeF expandedSize{480, 200};

    bool operator==(const IslandMetrics&) const = default;
};
