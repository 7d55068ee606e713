/*
 * Wires the model's state, activity and facet request to the view's open facet, and the open facet
 * to the sampling callback. Every subscription is made with a Later variant, so construction
 * itself changes nothing. The first three handlers only write m_facet, and its distinct-change
 * subscription then drives the sampling.
 */
#include "island/FacetChangeHandlers.h"

#include "core/Scheduler.h"
#include "model/IslandModel.h"

FacetChangeHandlers::FacetChangeHandlers(IslandModel& model, Scheduler& scheduler,
                                         Published<std::optional<IslandFacet>>& facet, SystemSampling systemSampling,
                                         QObject* parent)
    : QObject(parent), m_model(model), m_scheduler(scheduler), m_facet(facet),
      m_systemSampling(std::move(systemSampling))
{
    m_model.state.subscribeLater(this, [this](IslandState state) {
        if (state != IslandState::expanded)
            m_facet = std::nullopt;
    });
    m_model.activity.subscribeLater(this, [this](const std::optional<LiveActivity>& activity) {
        if (activity)
            m_facet = std::nullopt;
    });
    m_model.requestedFacet.subscribeLater(this, [this](const std::optional<IslandFacet>& requested) {
        if (!requested)
            return;
        m_facet = *requested;
        m_scheduler.after(0, [this] { m_model.requestedFacet = std::nullopt; }, this);
    });
    // Kept in a member so it ends with the handlers. Because it is distinct, writing the same
    // facet twice, as a repeated request does, switches sampling only once.
    m_facetChanges = m_facet.subscribeLaterDistinct([this](const std::optional<IslandFacet>& open) {
        // An empty callback is allowed and simply skips the sampling switch.
        if (m_systemSampling)
            m_systemSampling(open == IslandFacet::system);
    });
}

FacetChangeHandlers::~FacetChangeHandlers() = default;
