/*
 * Links an animated value to the scheduler's frame ticker. wakeTicker registers it; frame calls
 * the repaint callback on each tick and returns nothing once the value is settled, so the ticker
 * drops it. The destructor unregisters it.
 */
#include "core/AnimatedClient.h"

#include "core/FrameTicker.h"

#include <QWidget>

AnimatedClient::AnimatedClient(Scheduler& scheduler, std::function<void()> onFrame)
    : m_scheduler(scheduler), m_ticker(&scheduler.frameTicker()), m_onFrame(std::move(onFrame))
{
}

AnimatedClient::AnimatedClient(Scheduler& scheduler, QWidget* widget)
    : AnimatedClient(scheduler, [guard = QPointer<QWidget>(widget)] {
          // The QPointer becomes null when the widget is destroyed, so a value that outlives its
          // widget skips update.
          if (guard)
              guard->update();
      })
{
}

AnimatedClient::~AnimatedClient()
{
    if (m_ticker)
        m_ticker->remove(this);
}

double AnimatedClient::now() const { return m_scheduler.now(); }

void AnimatedClient::wakeTicker()
{
    if (!m_ticker)
        return;
    m_ticking = true;
    m_ticker->wake(this, now());
}

std::optional<double> AnimatedClient::frame(double now)
{
    if (m_onFrame)
        m_onFrame();
    if (isSettledAt(now)) {
        m_ticking = false;
        return std::nullopt;
    }
    return now;
}
