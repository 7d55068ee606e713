#pragma once

#include "model/IslandFacet.h"

#include <QWidget>

#include <functional>

/// The hover area of one tab of the facet row: its whole share of the row, transparent parts
/// included. It draws nothing (the row draws the tabs, whose rings reach past this area).
class FacetTab : public QWidget {
    Q_OBJECT
public:
    FacetTab(IslandFacet facet, QWidget* parent = nullptr);

    IslandFacet facet() const { return m_facet; }
    /// The pointer came onto the tab; leaving it does nothing.
    std::function<void(IslandFacet)> onEnter;

protected:
    void enterEvent(QEnterEvent* event) override;

private:
    IslandFacet m_facet;
};
