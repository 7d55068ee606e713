#pragma once

#include "core/FrameClient.h"

#include <QObject>
#include <QPointer>

#include <functional>

class FrameTicker;
class QWidget;
class Scheduler;

/// A view clock: calls `tick` every `period` seconds, on whole periods of the scheduler's clock
/// (at most once a frame, through the scheduler's frame ticker) while it is started and, when it
/// follows a widget, while that widget is visible. `tick` receives `referenceNow()`. A stopped or
/// hidden timeline keeps nothing pending. Periods in use: 1/30 s (the disc), 0.05 s (the bars),
/// 1/15 s (the glow's pulse), 1 s (the progress bar).
///
///     Timeline m_clock{scheduler, 1.0 / 30, [this](double) { update(); }};
///     m_clock.followVisibilityOf(this);
///     m_clock.setStarted(isPlaying);
class Timeline : public QObject, private FrameClient {
    Q_OBJECT
public:
    Timeline(Scheduler& scheduler, double period, std::function<void(double referenceSeconds)> tick,
             QObject* parent = nullptr);
    ~Timeline() override;

    double period() const { return m_period; }

    /// Runs only while `widget` is visible (its show and hide events, which also follow its
    /// ancestors); a destroyed widget counts as hidden.
    void followVisibilityOf(QWidget* widget);

    void start() { setStarted(true); }
    void stop() { setStarted(false); }
    void setStarted(bool started);
    bool isStarted() const { return m_started; }
    /// Started and, when it follows a widget, that widget is visible.
    bool isActive() const;

    /// Seconds since 1 January 2001 UTC on the scheduler's wall clock.
    double referenceNow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<double> frame(double now) override;
    void updateRunning();
    double gridBefore(double time) const;
    double due() const;

    Scheduler& m_scheduler;
    QPointer<FrameTicker> m_ticker;
    const double m_period;
    std::function<void(double)> m_tick;
    QPointer<QWidget> m_widget;
    QMetaObject::Connection m_widgetDestroyed;
    bool m_followsWidget = false;
    bool m_widgetVisible = false;
    bool m_started = false;
    bool m_running = false;
    double m_origin = 0;   // the last whole period of the clock before it started
    long long m_periods = 0; // the next tick is this many periods after the start
};
