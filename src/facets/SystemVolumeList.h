#pragma once

#include "controllers/VolumeInfo.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

class QPaintEvent;

/// The System facet's mounted volumes, each a line of text (the drive symbol, the name in capitals
/// cut to fit, its free space and capacity) over its usage bar. New volumes repaint what they
/// change: a bar when its used share changes (with every write), its line only when the text
/// does. It lies on the facet's black and paints that black itself, and lets the pointer through
/// to what holds it.
class SystemVolumeList : public QWidget {
    Q_OBJECT
public:
    /// `blue` starts the bars' fill.
    explicit SystemVolumeList(QColor blue, QWidget* parent = nullptr);

    /// The volumes in the monitor's order; each is drawn where `place` put its line and bar.
    void setVolumes(const QList<VolumeInfo>& volumes);
    /// Covers `area` of the parent, with a name line and a bar for each volume, given in this
    /// widget's coordinates.
    void place(const QRect& area, const QList<QRectF>& nameLines, const QList<QRectF>& bars);

    /// The height of a volume's line of text.
    double nameLineHeight() const;
    /// Where the volume's name goes in its line (the free text keeps 8 points away from it), and
    /// the name as it is cut to fit there.
    QRectF nameRect(int index) const;
    QString shownName(int index) const;

    /// The used fraction of a volume's bar: (total − free) / total within 0…1; 0 when the total
    /// is not above 0 or a size is not a number.
    static double usedFraction(const VolumeInfo& volume);
    /// "245 GB free of 494 GB".
    static QString freeText(const VolumeInfo& volume);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Whether the two volumes' lines of text read the same.
    static bool sameLine(const VolumeInfo& a, const VolumeInfo& b);
    /// Asks to repaint `area` with the slack the painting allows.
    void updateAround(const QRectF& area);
    void paintLine(QPainter& painter, const VolumeInfo& volume, int index) const;
    void paintBar(QPainter& painter, const VolumeInfo& volume, const QRectF& bar) const;

    QColor m_blue;
    QList<VolumeInfo> m_volumes;
    QList<QRectF> m_nameLines;
    QList<QRectF> m_bars;
};
