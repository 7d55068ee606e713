#pragma once

#include "core/Animated.h"
#include "core/Subscription.h"
#include "facets/FacetView.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRectF>

#include <array>
#include <optional>
#include <tuple>
#include <utility>

class Scheduler;
class SystemMonitorController;
struct VolumeInfo;

/// The System facet: a read-only dashboard of the monitor's figures: the chip and its cores,
/// rings for processor, graphics and memory load, the processor load of the last 24 samples,
/// tiles for temperature, fan speed and download rate, and the mounted volumes with their free
/// space. It re-draws on every figure the monitor publishes; only the rings move, easing out over
/// 0.8 s to a new value while the number changes at once. A figure the monitor did not measure
/// (a placeholder) is drawn dimmed. The sampling itself is switched by the island view.
class SystemPopover : public FacetView {
    Q_OBJECT
public:
    /// Where everything goes at one width, in the view's content coordinates.
    struct Layout {
        QRectF header;
        std::array<QRectF, 3> rings;      // CPU, GPU, Memory: the 68-point frames
        std::array<QRectF, 3> ringLabels;
        QRectF loadCard;
        QRectF loadHeader;
        QRectF sparkline;
        std::array<QRectF, 3> tiles;      // Temp, Fans, Network
        QList<QRectF> volumeNameLines;
        QList<QRectF> volumeBars;
        QRectF legend;
        double height = 0;
    };

    /// `blue` colours the CPU ring, the load figure and line, "Used" and the start of the bars.
    SystemPopover(SystemMonitorController& monitor, Scheduler& scheduler, const QColor& blue,
                  QWidget* parent = nullptr);

    Layout layout(double width) const;
    double contentHeight(double width) const override;

    /// The fraction of a full turn each ring shows now (CPU, GPU, Memory).
    double ringFraction(int index) const;
    /// The used fraction of a volume's bar: (total − free) / total within 0…1; 0 when the total
    /// is not above 0 or a size is not a number.
    static double usedFraction(const VolumeInfo& volume);
    /// "245 GB free of 494 GB".
    static QString freeText(const VolumeInfo& volume);
    /// chip · cores-core.
    QString headerDetail() const;
    /// Where the volume's name goes in its name line (the free text keeps 8 points away from
    /// it), and the name as it is cut to fit there.
    QRectF volumeNameRect(const Layout& layout, int index) const;
    QString shownVolumeName(const Layout& layout, int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Layout computeLayout(double width) const;
    /// The ring's square with its stroke's overdraw, in widget coordinates.
    QRect ringArea(const Layout& layout, int index) const;
    void updateRing(int index);
    void paintHeader(QPainter& painter, const QRectF& rect) const;
    void paintRing(QPainter& painter, int index, const QRectF& frame, const QRectF& labelRect, bool withLabel) const;
    /// The ring's track and figure, drawn with `frame` at that place in the picture, kept until
    /// the figure, the pixel ratio or the place changes.
    QPixmap ringFace(int index, const QRectF& frame, double ratio) const;
    void paintLoadCard(QPainter& painter, const Layout& layout) const;
    void paintTiles(QPainter& painter, const Layout& layout) const;
    void paintVolumes(QPainter& painter, const Layout& layout) const;
    void paintLegend(QPainter& painter, const QRectF& rect) const;
    double tileHeight(int index) const;
    double volumeNameHeight() const;

    SystemMonitorController& m_monitor;
    QColor m_blue;
    std::array<Animated<double>, 3> m_rings;
    struct RingFace {
        QString key;
        QPixmap pixmap;
    };
    mutable std::array<RingFace, 3> m_faces;
    /// The last layout, with the width, volume count and vertical DPI it was made for.
    mutable std::optional<std::pair<std::tuple<double, int, int>, Layout>> m_layout;
    int m_volumeCount = 0;
    Subscription m_cpu;
    Subscription m_gpu;
    Subscription m_ram;
    Subscription m_volumes;
};
