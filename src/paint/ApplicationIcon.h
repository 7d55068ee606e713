#pragma once

#include <QIcon>

/// The program's own icon, drawn for it (an SVG in the ":/app" resource): a dark plate with the
/// island, its artwork disc and bars. Set as the application's window icon at start and shown
/// by the launch banner.
class ApplicationIcon {
public:
    static QIcon icon();
    /// Where the drawing lives among the resources.
    static QString resourcePath();
};
