#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPaintEvent;

/// The System facet's processor-load card: "CPU LOAD · LAST 24s" with the load now ("42%", in
/// blue, or "—" when the monitor did not measure it) and the sparkline of the last samples
/// under it, on a faint rounded plate. New figures that change what it shows repaint it; the same
/// figures again repaint nothing. It lies on the facet's black and paints that black itself, and
/// lets the pointer through to what holds it.
class SystemLoadCard : public QWidget {
    Q_OBJECT
public:
    /// `blue` colours the load figure and the sparkline.
    explicit SystemLoadCard(QColor blue, QWidget* parent = nullptr);

    /// The processor load now (none when not measured) and its history, oldest first.
    void setFigures(std::optional<int> load, const QList<int>& history);
    /// Covers `area` of the parent, with the card's plate at `card` in this widget's coordinates.
    void place(const QRect& area, const QRectF& card);

    /// The height of the card with its insets, the header line and the sparkline.
    double naturalHeight() const;
    /// The load as shown: "42%", or "—".
    QString loadText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double headerHeight() const;
    /// The header line and the sparkline inside the plate, in this widget's coordinates.
    QRectF headerLine() const;
    QRectF sparklineArea() const;

    QColor m_blue;
    std::optional<int> m_load;
    QList<int> m_history;
    QRectF m_card;
};
