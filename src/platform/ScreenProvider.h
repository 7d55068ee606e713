#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>

/// One display as the panel placement sees it. Coordinates are global, in points, with the origin
/// at the top-left and y growing downwards.
struct ScreenInfo {
    /// The display's stable identifier; empty when nothing identifies it.
    QString id;
    /// What the user knows the display by: its manufacturer and model, else its connector.
    QString name;
    /// The connector it is plugged into ("HDMI-1"); tells identical displays apart.
    QString connector;
    QRectF frame;
    /// Device pixels per point.
    double scale = 1;
    /// Height of the area hidden by a camera housing at the top; 0 on displays without one.
    double safeTop = 0;
    /// The free areas of the top edge left and right of the housing, when the display reports them.
    std::optional<QRectF> auxLeft;
    std::optional<QRectF> auxRight;

    bool operator==(const ScreenInfo&) const = default;
};

/// The connected displays and which one is the main one.
class ScreenProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Every connected display, in the system's order.
    virtual QList<ScreenInfo> screens() const = 0;
    /// The display the system treats as the main one; absent when there is none.
    virtual std::optional<ScreenInfo> mainScreen() const = 0;

signals:
    /// The set of displays, their geometry or the main display changed. Bursts arrive as one.
    void changed();
};
