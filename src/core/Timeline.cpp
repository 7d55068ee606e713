#include "core/Timeline.h"

#include "core/FrameTicker.h"
#include "core/ReferenceDate.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

Timeline::Timeline(Scheduler& scheduler, double period, std::function<void(double)> tick, QObject* parent)
    : QObject(parent),
      m_scheduler(scheduler),
      m_ticker(&scheduler.frameTicker()),
      m_period(std::isfinite(period) && period > 0 ? period : scheduler.frameTicker().frameInterval()),
      m_tick(std::move(tick))
{
}

Timeline::~Timeline()
{
    if (m_ticker)
        m_ticker->remove(this);
}

void Timeline::followVisibilityOf(QWidget* widget)
{
    if (m_widget)
        m_widget->removeEventFilter(this);
    disconnect(m_widgetDestroyed);
    m_widget = widget;
    m_followsWidget = widget != nullptr;
    m_widgetVisible = widget && widget->isVisible();
    if (widget) {
        widget->installEventFilter(this);
        // The widget may go before this timeline; it then counts as hidden.
        m_widgetDestroyed = connect(widget, &QObject::destroyed, this, [this] {
            m_widgetVisible = false;
            updateRunning();
        });
    }
    updateRunning();
}

void Timeline::setStarted(bool started)
{
    m_started = started;
    updateRunning();
}

bool Timeline::isActive() const { return m_started && (!m_followsWidget || m_widgetVisible); }

double Timeline::referenceNow() const { return ::referenceNow(m_scheduler); }

bool Timeline::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        m_widgetVisible = event->type() == QEvent::Show;
        updateRunning();
    }
    return QObject::eventFilter(watched, event);
}

void Timeline::updateRunning()
{
    const bool active = isActive();
    if (active == m_running || !m_ticker)
        return;
    m_running = active;
    if (active) {
        m_origin = gridBefore(m_scheduler.now());
        m_periods = 1;
        m_ticker->wake(this, due());
    } else {
        m_ticker->remove(this);
    }
}

double Timeline::gridBefore(double time) const
{
    // Every clock ticks on whole periods of the scheduler's clock, whenever it started: clocks
    // of periods with common multiples (the pulse's 1/15 s, the bars' 0.05 s, the progress's 1 s)
    // then fall due together there and share one frame, where started apart they would each cost
    // one. What a tick draws depends on its time, not on how many ticks came before.
    return std::floor(time / m_period) * m_period;
}

double Timeline::due() const { return m_origin + static_cast<double>(m_periods) * m_period; }

std::optional<double> Timeline::frame(double now)
{
    if (now + 1e-6 >= due()) {
        // Keep to the grid it started on; after a stall, carry on from now rather than catch up.
        ++m_periods;
        if (due() <= now) {
            m_origin = gridBefore(now);
            m_periods = 1;
        }
        if (m_tick)
            m_tick(referenceNow());
    }
    return due();
}
