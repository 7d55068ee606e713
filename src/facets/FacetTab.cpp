/*
 * Turns the pointer entering this transparent, unfocusable tab area into a call of `onEnter` with
 * the tab's facet.
 */
#include "facets/FacetTab.h"

FacetTab::FacetTab(IslandFacet facet, QWidget* parent) : QWidget(parent), m_facet(facet)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void FacetTab::enterEvent(QEnterEvent*)
{
    if (onEnter)
        onEnter(m_facet);
}
