#pragma once

#include "core/Animated.h"

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <utility>

class QPaintEvent;
class QPainter;
class Scheduler;

/// One gauge of the System facet: a ring 68 points across with its percentage in the middle and
/// its label under it. A new reading changes the figure at once, while the arc eases out over
/// 0.8 s to its new length from 12 o'clock clockwise; each frame of that repaints only the box
/// the arc sweeps. A reading the monitor did not take reads "—" and empties the ring at once: no
/// arc passes for it on its way. It lies on the facet's black and paints that black itself, and
/// lets the pointer through to what holds it.
class SystemRing : public QWidget {
    Q_OBJECT
public:
    /// `reading` is shown as it is, without motion.
    SystemRing(Scheduler& scheduler, QString label, QColor color, std::optional<int> reading,
               QWidget* parent = nullptr);

    /// The percentage now measured, or none. The same reading again changes nothing.
    void setReading(std::optional<int> reading);
    /// Covers `area` of the parent, with the ring's 68-point `frame` and the line of its label
    /// given in this widget's coordinates.
    void place(const QRect& area, const QRectF& frame, const QRectF& label);

    /// The fraction of a full turn the arc shows now.
    double fraction() const { return m_fraction.value(); }
    /// The figure ("42", without its "%"), or "—".
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// What one frame of the arc draws: its span in 1/16 degree (clockwise, so not above 0) and
    /// whether it is drawn at all.
    struct Arc {
        int span = 0;
        bool drawn = false;
        bool operator==(const Arc&) const = default;
    };
    struct FaceKey {
        QString text;
        double ratio = 0;
        int dpi = 0;
        QPointF place;
        bool operator==(const FaceKey&) const = default;
    };

    static double target(std::optional<int> reading);
    static Arc arcFor(double fraction);
    /// The ring's square with its stroke's overdraw.
    QRect ringArea() const;
    /// Where the pixels can differ between arcs `from` and `to`.
    QRect arcChange(const Arc& from, const Arc& to) const;
    /// Repaints what the arc's motion changed since the last frame.
    void arcMoved();
    /// The ring where `dirty` reaches it.
    void paintRing(QPainter& painter, const QRegion& dirty) const;
    /// The track, the figure and the arc, at the pixel ratio of the picture they end up in.
    void paintFigure(QPainter& painter, double ratio) const;
    /// The track and the figure, drawn with `frame` at that place in the picture, kept until the
    /// figure, the pixel ratio or the place changes.
    QPixmap face(const QRectF& frame, double ratio) const;
    /// The figure and "%" centred in `frame`, or "—" alone.
    void paintCentre(QPainter& painter, const QRectF& frame) const;

    QString m_label;
    QColor m_color;
    std::optional<int> m_reading;
    Animated<double> m_fraction;
    /// The arc on screen, or on it once the repaints asked for are done: a frame draws the arc its
    /// tick asked for, and a tick that would draw the same pixels asks for nothing.
    Arc m_arc;
    QRectF m_frame;
    QRectF m_labelLine;
    mutable std::optional<FaceKey> m_faceKey;
    mutable QPixmap m_face;
    mutable std::optional<std::pair<double, QPointF>> m_trackKey;
    mutable QPixmap m_track;
};
