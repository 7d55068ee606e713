#pragma once

#include "core/ObservableObject.h"
#include "core/Published.h"
#include "core/Scheduler.h"
#include "core/Subscription.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

/// Wraps `action(owner, args...)` as a callback that holds `owner` weakly and does nothing once
/// it is gone, for callbacks handed to objects that may outlive it.
template <typename Owner, typename Action>
auto weakly(Owner& owner, Action action)
{
    return [guard = QPointer<Owner>(&owner), action = std::move(action)](auto&&... args) {
        if (guard)
            action(*guard, std::forward<decltype(args)>(args)...);
    };
}

/// Keeps published values flowing into whatever they configure for as long as the wiring lives:
/// destroying it ends every subscription and drops every deferred run. Main thread only.
class Wiring {
public:
    explicit Wiring(Scheduler& scheduler) : m_scheduler(scheduler) {}
    Wiring(const Wiring&) = delete;
    Wiring& operator=(const Wiring&) = delete;

    /// Runs `apply` now, then again after every assignment of any of `sources` (also one that
    /// leaves the value unchanged), reading the current values itself.
    template <typename... Ts>
    void pushSettings(std::function<void()> apply, Published<Ts>&... sources)
    {
        apply();
        auto shared = std::make_shared<std::function<void()>>(std::move(apply));
        (m_subscriptions.push_back(sources.subscribeLater([shared](const Ts&) { (*shared)(); })), ...);
    }

    /// Hands `apply` the current value of `source` now and every assigned value after.
    template <typename T, typename Apply>
    void pushSetting(Published<T>& source, Apply apply)
    {
        m_subscriptions.push_back(source.subscribe(std::move(apply)));
    }

    /// Later assignments of `source` only, each only when it differs from the previous value.
    template <typename T, typename Apply>
    void pushLaterDistinct(Published<T>& source, Apply apply)
    {
        m_subscriptions.push_back(source.subscribeLaterDistinct(std::move(apply)));
    }

    /// Every value of `source`, the current one included, passed through `map`; a mapped value
    /// equal to the previous one is dropped.
    template <typename T, typename Map, typename Apply>
    void pushMappedDistinct(Published<T>& source, Map map, Apply apply)
    {
        using Mapped = std::decay_t<decltype(map(std::declval<const T&>()))>;
        auto last = std::make_shared<std::optional<Mapped>>();
        auto deliver = [last, map = std::move(map), apply = std::move(apply)](const T& value) {
            Mapped mapped = map(value);
            if (*last && **last == mapped)
                return;
            *last = mapped;
            apply(mapped);
        };
        m_subscriptions.push_back(source.subscribe(std::move(deliver)));
    }

    /// Runs `apply` now, then on the main loop after every change of any property of `source`,
    /// once that change (and anything assigned with it, such as a reset) has completed.
    void pushAfterEveryChange(ObservableObject& source, std::function<void()> apply)
    {
        apply();
        QObject::connect(&source, &ObservableObject::changed, &m_context, [this, apply = std::move(apply)] {
            m_scheduler.after(0, apply, &m_context);
        });
    }

private:
    Scheduler& m_scheduler;
    /// Ends the connections and the deferred runs together with the wiring.
    QObject m_context;
    std::vector<Subscription> m_subscriptions;
};
