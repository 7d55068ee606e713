#pragma once

#include "core/FrameClient.h"

#include <QPointer>

#include <functional>

class FrameTicker;
class QWidget;
class Scheduler;

/// The part of every `Animated<T>` that is not a template: the link to the frame ticker and the
/// repaint request made on each tick while the value moves, plus one on the tick after it settles
/// or jumps, so the final value is drawn.
class AnimatedClient : public FrameClient {
public:
    AnimatedClient(const AnimatedClient&) = delete;
    AnimatedClient& operator=(const AnimatedClient&) = delete;

    /// True while the frame ticker drives this value.
    bool isTicking() const { return m_ticking; }

protected:
    AnimatedClient(Scheduler& scheduler, std::function<void()> onFrame);
    /// Repaints `widget` (while it exists) on every frame.
    AnimatedClient(Scheduler& scheduler, QWidget* widget);
    ~AnimatedClient() override;

    double now() const;
    /// Asks the ticker for frames until `isSettledAt` says the value rests.
    void wakeTicker();
    virtual bool isSettledAt(double now) const = 0;

private:
    std::optional<double> frame(double now) final;

    Scheduler& m_scheduler;
    QPointer<FrameTicker> m_ticker;
    std::function<void()> m_onFrame;
    bool m_ticking = false;
};
