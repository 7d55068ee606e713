#pragma once

#include "core/Scheduler.h"

/// The app's scheduler: Qt timers on the main thread (precise up to a second, coarse beyond) and
/// the kernel's boot-time clock, which keeps counting while the machine sleeps.
class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);

    double now() const override;
    QDateTime wallNow() const override;

protected:
    void schedule(double seconds, std::function<void()> fn) override;
};
