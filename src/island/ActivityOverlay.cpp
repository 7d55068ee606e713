#include "island/ActivityOverlay.h"

#include "island/ActivityContent.h"
#include "model/IslandModel.h"
#include "model/ViewEnvironment.h"

#include <QHideEvent>

namespace {
/// The cross-fade between two banners when the change that replaced one carries no animation.
const EasedCurve bannerFade{EasedCurve::Curve::easeInOut, 0.35};
} // namespace

ActivityOverlay::ActivityOverlay(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_scheduler(environment.scheduler), m_machineName(environment.machineName)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_activity = environment.model.activity.subscribe(
        [this](const std::optional<LiveActivity>& activity) { activityChanged(activity); });
}

ActivityOverlay::~ActivityOverlay() = default;

ActivityContent* ActivityOverlay::banner() const { return m_banner; }

void ActivityOverlay::activityChanged(const std::optional<LiveActivity>& activity)
{
    m_current = activity;
    if (!activity) {
        // Left on screen for the island's fade; never shown again.
        m_bannerEnded = true;
        return;
    }
    if (m_banner && !m_bannerEnded && m_banner->activity() == *activity)
        return;
    replaceBanner(*activity);
}

void ActivityOverlay::replaceBanner(const LiveActivity& activity)
{
    const Animation& change = Transaction::current();
    const Animation fade = isAnimated(change) ? change : Animation(bannerFade);
    // Replacing a banner on screen cross-fades; one whose activity ended is already fading with
    // the island's content.
    const bool replacing = m_banner && !m_bannerEnded && isVisible();
    if (m_banner)
        m_banner->dismiss(replacing ? fade : Animation{});
    m_banner = new ActivityContent(m_scheduler, activity, m_machineName, this);
    m_banner->setGeometry(rect());
    if (replacing)
        m_banner->fadeIn(fade);
    m_banner->show();
    m_bannerEnded = false;
}

void ActivityOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QObject* child : children()) {
        if (auto* content = qobject_cast<ActivityContent*>(child))
            content->setGeometry(rect());
    }
}

void ActivityOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_current && (!m_banner || m_bannerEnded))
        replaceBanner(*m_current);
}

void ActivityOverlay::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Off screen the banner is gone; coming back, the activity gets a new one with its entrance.
    if (m_banner && !event->spontaneous()) {
        m_banner->dismiss(Animation{});
        m_banner = nullptr;
    }
}
