/*
 * Switches the current content widget by cross-fading: the incoming one is raised and fades in,
 * and the outgoing one fades out. Each fade works through a ContentFadeEffect recorded in m_fades.
 * The frame ticker calls frame, which pushes each fade's opacity to its effect and ends the
 * settled ones. A widget that has faded out is deleted unless setKept registered it; in that case
 * it is hidden instead. Without animation the switch finishes at once.
 */
#include "island/ContentSwitcher.h"

#include "core/FrameTicker.h"
#include "core/Scheduler.h"
#include "island/ContentFadeEffect.h"


#include <algorithm>

ContentSwitcher::ContentSwitcher(Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_ticker(&scheduler.frameTicker())
{
}

ContentSwitcher::~ContentSwitcher()
{
    // Removes itself from the ticker that fade woke, so no later tick reaches this object.
    if (m_ticker)
        m_ticker->remove(this);
}

void ContentSwitcher::show(QWidget* incoming, const Animation& animation)
{
    if (incoming == m_current)
        return;
    QWidget* outgoing = m_current;
    m_current = incoming;
    if (incoming) {
        incoming->show();
        // Raising puts the incoming widget above the outgoing one for the length of the fade.
        incoming->raise();
    }
    // Without animation, both ends settle at once: the outgoing widget is deleted or hidden, and
    // the incoming one loses any effect.
    if (!isAnimated(animation) || AnimationSwitch::animationsDisabled()) {
        if (outgoing)
            finish(outgoing, 0);
        if (incoming)
            finish(incoming, 1);
        return;
    }
    if (outgoing)
        fade(outgoing, 0, animation);
    if (incoming)
        fade(incoming, 1, animation);
}

void ContentSwitcher::setKept(QWidget* widget, bool kept)
{
    if (!widget)
        return;
    // Null entries are kept widgets destroyed since; they are pruned before each lookup.
    m_kept.removeAll(nullptr);
    const bool wasKept = m_kept.contains(widget);
    if (kept && !wasKept)
        m_kept << widget;
    if (!kept && wasKept) {
        m_kept.removeAll(widget);
        // A widget no longer kept is deleted here only if it is neither current nor fading.
        // Otherwise finish deletes it when its fade-out ends.
        if (widget != m_current && !m_fades.contains(widget))
            delete widget;
    }
}

QList<QWidget*> ContentSwitcher::leaving() const
{
    QList<QWidget*> widgets;
    for (const auto& [widget, fade] : m_fades) {
        // A widget fading in is the current one, so only widgets fading out are listed.
        if (fade.widget && fade.widget != m_current)
            widgets << widget;
    }
    return widgets;
}

double ContentSwitcher::opacityOf(const Fade& fade, double now) const
{
    // Once a fade has settled, its exact target is used, so the curve cannot leave a widget just
    // short of 0 or 1.
    return std::clamp(fade.opacity.isSettled(now) ? fade.opacity.target() : fade.opacity.value(now), 0.0, 1.0);
}

void ContentSwitcher::fade(QWidget* widget, double target, const Animation& animation)
{
    const double now = m_scheduler.now();
    auto found = m_fades.find(widget);
    if (found != m_fades.end() && (!found->second.widget || !found->second.effect)) {
        // A widget gone since, whose address a new one now has.
        m_fades.erase(found);
        found = m_fades.end();
    }
    if (found == m_fades.end()) {
        // New in: from transparent; new out: from where it is, fully shown.
        Fade fresh;
        fresh.widget = widget;
        fresh.effect = new ContentFadeEffect(widget);
        fresh.effect->clip = clip;
        fresh.opacity.jump(target > 0 ? 0.0 : 1.0);
        fresh.effect->setOpacity(fresh.opacity.target());
        widget->setGraphicsEffect(fresh.effect);
        found = m_fades.emplace(widget, std::move(fresh)).first;
    }
    // A widget already fading has its existing fade retargeted rather than restarted.
    found->second.opacity.setTarget(target, animation, now);
    if (m_ticker)
        m_ticker->wake(this, now);
}

void ContentSwitcher::finish(QWidget* widget, double opacity)
{
    // The record is erased first. Clearing the effect deletes it, so no record may still point at
    // it.
    m_fades.erase(widget);
    if (opacity > 0) {
        // A widget that ended shown stays; removing the effect lets it draw directly again.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    m_kept.removeAll(nullptr);
    if (m_kept.contains(widget)) {
        widget->hide();
        widget->setGraphicsEffect(nullptr);
    } else {
        delete widget;
    }
}

std::optional<double> ContentSwitcher::frame(double now)
{
    // QPointers let a widget destroyed by an earlier finish in the second loop be skipped.
    QList<QPair<QPointer<QWidget>, double>> ended;
    for (auto it = m_fades.begin(); it != m_fades.end();) {
        Fade& fade = it->second;
        if (!fade.widget || !fade.effect) {
            it = m_fades.erase(it);
            continue;
        }
        const double opacity = opacityOf(fade, now);
        fade.effect->setOpacity(opacity);
        if (fade.opacity.isSettled(now))
            ended.append({fade.widget, fade.opacity.target()});
        ++it;
    }
    // Ended fades are settled after the loop: deleting a widget must not disturb the walk.
    for (const auto& [widget, opacity] : ended) {
        if (widget)
            finish(widget, opacity);
    }
    // Returns nothing once no fades remain; otherwise it returns now.
    if (m_fades.empty())
        return std::nullopt;
    return now;
}
