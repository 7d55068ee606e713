#pragma once

#include "core/Animated.h"
#include "core/Subscription.h"
#include "controllers/VolumeInfo.h"
#include "facets/FacetView.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QRegion>

#include <array>
#include <optional>
#include <tuple>
#include <utility>

class Scheduler;
class SystemMonitorController;
class SystemPart;

/// The System facet: a read-only dashboard of the monitor's figures: the chip and its cores,
/// rings for processor, graphics and memory load, the processor load of the last 24 samples,
/// tiles for temperature, fan speed and download rate, and the mounted volumes with their free
/// space. The rings, the load card, the tiles and the volume list are surfaces of their own: a
/// sample redraws the parts whose figures it changed; only the rings move, easing out over 0.8 s
/// to a new value while the number changes at once, and each frame redraws only the pixels the
/// arc changes. A figure the monitor did not measure (a placeholder) reads "—", its
/// ring empty. The sampling itself is switched by the island view.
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
    /// The figure in ring `index` ("42", without its "%"), or "—" when the monitor did not
    /// measure it.
    QString ringText(int index) const;
    /// The value of tile `index` (Temp "54°", Fans "2360", Network "↓1.3" beside its unit), or
    /// "—" when the monitor did not measure it.
    QString tileText(int index) const;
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
    void resizeEvent(QResizeEvent* event) override;

private:
    /// What one frame of a ring's arc draws: its span in 1/16 degree (clockwise, so not above 0)
    /// and whether it is drawn at all.
    struct Arc {
        int span = 0;
        bool drawn = false;
        bool operator==(const Arc&) const = default;
    };
    /// Everything of the monitor the view shows, to tell which parts a new sample changes.
    struct Figures {
        QString chip;
        std::array<QString, 3> rings;
        QString load;
        QList<int> history;
        std::array<QString, 3> tiles;
        QList<VolumeInfo> volumes;
    };
    struct FaceKey {
        QString text;
        double ratio = 0;
        int dpi = 0;
        QPointF place;
        bool operator==(const FaceKey&) const = default;
    };
    struct RingFace {
        std::optional<FaceKey> key;
        QPixmap pixmap;
        std::optional<std::pair<double, QPointF>> trackKey;
        QPixmap track;
    };

    Layout computeLayout(double width) const;
    void makeParts();
    /// Puts each part where the present layout has it.
    void placeParts();
    /// The last layout at the present width, without a copy.
    const Layout& currentLayout() const;
    /// The ring's square with its stroke's overdraw, in widget coordinates.
    QRect ringArea(const Layout& layout, int index) const;
    /// Where the pixels of ring `index` can differ between arcs `from` and `to`, in widget coordinates.
    QRect arcChange(const Layout& layout, int index, const Arc& from, const Arc& to) const;
    static Arc arcFor(double fraction);
    int ringValue(int index) const;
    bool isRingMeasured(int index) const;
    /// Where ring `index` is going: its figure's share of a turn, or none when not measured.
    double ringTarget(int index) const;
    /// The load card's percentage ("42%"), or "—".
    QString loadText() const;
    void updateRing(int index);
    Figures figures() const;
    /// Whether the two volumes' lines of text read the same.
    static bool sameLine(const VolumeInfo& a, const VolumeInfo& b);
    /// Repaints the parts whose figures changed since the last call.
    void figuresChanged();
    /// `area`, in content coordinates, as the widget's pixels it touches.
    QRect widgetArea(const QRectF& area) const;
    void paintHeader(QPainter& painter, const QRectF& rect) const;
    /// The ring where `dirty` (in content coordinates) reaches it, and its label.
    void paintRing(QPainter& painter, int index, const Layout& layout, const QRegion& dirty, bool withLabel) const;
    /// The track, the figure and the arc, at the pixel ratio of the picture they end up in.
    void paintRingFigure(QPainter& painter, int index, const QRectF& frame, double ratio) const;
    /// The ring's track and figure, drawn with `frame` at that place in the picture, kept until
    /// the figure, the pixel ratio or the place changes.
    QPixmap ringFace(int index, const QRectF& frame, double ratio) const;
    /// The figure and "%" centred in the ring's `frame`, or "—" alone.
    void paintRingCentre(QPainter& painter, int index, const QRectF& frame) const;
    void paintLoadCard(QPainter& painter, const Layout& layout) const;
    void paintTile(QPainter& painter, const Layout& layout, int index) const;
    void paintVolumes(QPainter& painter, const Layout& layout, const QRegion& dirty) const;
    void paintLegend(QPainter& painter, const QRectF& rect) const;
    double tileHeight(int index) const;
    double volumeNameHeight() const;

    SystemMonitorController& m_monitor;
    QColor m_blue;
    std::array<QColor, 3> m_ringColors;
    std::array<Animated<double>, 3> m_rings;
    /// The arcs on screen, or on it once the repaints asked for are done: a ring's frame draws
    /// the arc its tick asked for, and a tick that would draw the same pixels asks for nothing.
    std::array<Arc, 3> m_arcs;
    Figures m_shown;
    mutable std::array<RingFace, 3> m_faces;
    /// The last layout, with the width, volume count and vertical DPI it was made for.
    mutable std::optional<std::pair<std::tuple<double, int, int>, Layout>> m_layout;
    int m_volumeCount = 0;
    std::array<SystemPart*, 3> m_ringParts{};
    SystemPart* m_loadPart = nullptr;
    std::array<SystemPart*, 3> m_tileParts{};
    SystemPart* m_volumesPart = nullptr;
    Subscription m_cpu;
    Subscription m_gpu;
    Subscription m_ram;
    Subscription m_volumes;
};
