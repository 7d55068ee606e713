/*
 * Builds the expanded island's content as a vertical layout of the hero card over the config row,
 * and reports the layout's natural height. After each layout request has been handled, it emits
 * layoutChanged with the height measured at the current width.
 */
#include "island/ExpandedContent.h"

#include "facets/ConfigRow.h"
#include "island/NowPlayingHero.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {
constexpr int paddingTop = 34;
constexpr int paddingSide = 20;
constexpr int paddingBottom = 14;
constexpr int spacing = 8;
} // namespace

ExpandedContent::ExpandedContent(const ViewEnvironment& environment, Published<std::optional<IslandFacet>>& facet,
                                 QWidget* parent)
    : QWidget(parent),
      m_hero(new NowPlayingHero(environment, this)),
      m_configRow(new ConfigRow(environment, facet, this))
{
    // The widget paints no background of its own, so whatever lies beneath shows through the
    // padding around the hero and the row.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(paddingSide, paddingTop, paddingSide, paddingBottom);
    stack->setSpacing(spacing);
    stack->addWidget(m_hero);
    stack->addWidget(m_configRow);
}

ExpandedContent::~ExpandedContent() = default;

double ExpandedContent::naturalHeight(double width) const
{
    QLayout* stack = layout();
    const int w = static_cast<int>(width);
    // Fractional widths are truncated: a width of 320.9 is measured as 320. A layout without
    // height-for-width falls back to its size hint's height.
    return stack->hasHeightForWidth() ? stack->heightForWidth(w) : stack->sizeHint().height();
}

bool ExpandedContent::event(QEvent* event)
{
    // The event is handled by the base widget first and its result returned unchanged. The signal
    // is added on top of that handling, not in place of it.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        emit layoutChanged(naturalHeight());
    return handled;
}
