#pragma once

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <optional>

/// The machine's power sources, each described by a map with the power-source description keys
/// ("Type", "Current Capacity", "Max Capacity", "Is Charging", "Power Source State",
/// "Time to Full Charge", "Time to Empty"), so one derivation reads every platform alike.
class PowerSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// One description per source in the system's order; absent when the system gives no
    /// power-source information at all. An empty list means there is no source to describe.
    virtual std::optional<QList<QVariantMap>> sources() const = 0;

    /// `changed` is sent from `startWatching` until `stopWatching`, whenever a description may differ.
    virtual void startWatching() = 0;
    virtual void stopWatching() = 0;

signals:
    void changed();
};
