#pragma once

#include "core/Published.h"
#include "core/Subscription.h"
#include "model/IslandFacet.h"

#include <QObject>

#include <functional>
#include <optional>

class IslandModel;
class Scheduler;

/// Keeps the island view's open facet consistent with the island, acting on changes only (never
/// on the values present when made):
/// - the island leaving the expanded state closes the facet;
/// - a live activity starting closes it;
/// - the model's requested facet opens it, and the request is set back to none on the next turn
///   of the scheduler (not inside its own notification, where later observers would see none);
/// - every real change of the facet switches the system monitor's sampling: on exactly while
///   the System card is open.
class FacetChangeHandlers : public QObject {
    Q_OBJECT
public:
    using SystemSampling = std::function<void(bool on)>;

    /// `systemSampling` is `IslandModel::setSystemMonitoring` in the program.
    FacetChangeHandlers(IslandModel& model, Scheduler& scheduler, Published<std::optional<IslandFacet>>& facet,
                        SystemSampling systemSampling, QObject* parent = nullptr);
    ~FacetChangeHandlers() override;

private:
    IslandModel& m_model;
    Scheduler& m_scheduler;
    Published<std::optional<IslandFacet>>& m_facet;
    SystemSampling m_systemSampling;
    Subscription m_facetChanges;
};
