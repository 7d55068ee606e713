#pragma once

#include "facets/FacetView.h"

#include <QColor>
#include <QList>
#include <QRectF>

#include <array>
#include <optional>
#include <tuple>
#include <utility>

class Scheduler;
class SystemLoadCard;
class SystemMonitorController;
class SystemRing;
class SystemTile;
class SystemVolumeList;

/// The System facet: a read-only dashboard of the monitor's figures: the chip and its cores,
/// rings for processor, graphics and memory load, the processor load of the last 24 samples,
/// tiles for temperature, fan speed and download rate, and the mounted volumes with their free
/// space. The rings, the load card, the tiles and the volume list are widgets of their own, each
/// keeping what it shows and repainting what a new sample changes of it; the facet lays them out,
/// hands each its figures whenever the monitor publishes, and paints the header and the legend.
/// The sampling itself is switched by the island view.
class SystemPopover : public FacetView {
    Q_OBJECT
public:
    /// Where everything goes at one width, in the view's content coordinates.
    struct Layout {
        QRectF header;
        std::array<QRectF, 3> rings;      // CPU, GPU, Memory: the 68-point frames
        std::array<QRectF, 3> ringLabels;
        QRectF loadCard;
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

    /// chip · cores-core.
    QString headerDetail() const;

    /// The parts: the rings (CPU, GPU, Memory), the load card, the tiles (Temp, Fans, Network)
    /// and the volume list.
    const SystemRing& ring(int index) const { return *m_rings.at(size_t(index)); }
    const SystemLoadCard& loadCard() const { return *m_loadCard; }
    const SystemTile& tile(int index) const { return *m_tiles.at(size_t(index)); }
    const SystemVolumeList& volumeList() const { return *m_volumeList; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Layout computeLayout(double width) const;
    /// The last layout at the present width, without a copy.
    const Layout& currentLayout() const;
    /// Puts each part where the present layout has it.
    void placeParts();
    /// Hands every part the monitor's figures now; the header follows its chip.
    void showFigures();
    /// The reading of ring `index`, or none when the monitor did not measure it.
    std::optional<int> ringReading(int index) const;
    /// The figure of tile `index` (Temp "54°", Fans "2360", Network "↓1.3"), or none.
    std::optional<QString> tileFigure(int index) const;
    /// `area`, in content coordinates, as the widget's pixels it touches with the slack the
    /// painting allows.
    QRect widgetArea(const QRectF& area) const;
    /// How to get from content coordinates to those of a part that covers `area`: a whole
    /// number of pixels, so the part draws on the same pixels the facet would.
    QPointF partOffset(const QRect& area) const;
    void paintHeader(QPainter& painter, const QRectF& rect) const;
    void paintLegend(QPainter& painter, const QRectF& rect) const;

    SystemMonitorController& m_monitor;
    QColor m_blue;
    std::array<SystemRing*, 3> m_rings{};
    SystemLoadCard* m_loadCard = nullptr;
    std::array<SystemTile*, 3> m_tiles{};
    SystemVolumeList* m_volumeList = nullptr;
    QString m_chip;
    int m_volumeCount = 0;
    /// The last layout, with the width, volume count and vertical DPI it was made for.
    mutable std::optional<std::pair<std::tuple<double, int, int>, Layout>> m_layout;
};
