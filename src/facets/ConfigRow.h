#pragma once

#include "app/IslandFacet.h"
#include "app/ViewEnvironment.h"
#include "core/Published.h"
#include "core/Subscription.h"

#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

/// The expanded island's facet row: a tab per facet on a faint plate and, while `facet` holds a
/// facet, that facet's card below. Resting the pointer on a tab opens its card; leaving the row
/// closes it and collapses the expanded tray and note rows. Its height follows the open card; it
/// asks its layout again (`updateGeometry`) whenever that changes.
///
/// A stand-in card for now: the facet's name on a black card of fixed height.
class ConfigRow : public QWidget {
    Q_OBJECT
public:
    ConfigRow(const ViewEnvironment& environment, Published<std::optional<IslandFacet>>& facet,
              QWidget* parent = nullptr);
    ~ConfigRow() override;

    /// The tab row alone: what the row measures with no card open.
    static double tabRowHeight();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<IslandFacet> shownFacets() const;
    /// The tabs' rectangles, in the order of `shownFacets`.
    QList<QRectF> tabRects() const;
    int rowHeight() const;

    ViewEnvironment m_environment;
    Published<std::optional<IslandFacet>>& m_facet;
    Subscription m_facetChanges;
    std::optional<IslandFacet> m_laidOutFor;
};
