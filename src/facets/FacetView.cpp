/*
 * Derives the widget's height from its width: the subclass reports the content height for the
 * inner width, and the contents margins are added around it. The size hints use the current width,
 * or the default width while the widget has none.
 */
#include "facets/FacetView.h"

#include <cmath>

FacetView::FacetView(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::NoFocus);
}

int FacetView::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const double inner = std::max(0, width - margins.left() - margins.right());
    // The small epsilon keeps float noise from adding a row of pixels: 120.0000001 gives
    // ceil(119.9999991) = 120, not 121.
    return int(std::ceil(contentHeight(inner) - 1e-6)) + margins.top() + margins.bottom();
}

QSize FacetView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : kDefaultWidth;
    return {width, heightForWidth(width)};
}

void FacetView::heightMayHaveChanged()
{
    updateGeometry();
    emit naturalHeightChanged();
}
