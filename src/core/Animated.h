#pragma once

#include "core/Animation.h"
#include "core/AnimatedClient.h"
#include "core/AnimatedTraits.h"

#include <array>

/// A value of a view that moves to its targets with the animation of the change that set them,
/// evaluated on the scheduler's clock (double, QSizeF, QPointF, QColor). While it moves, the
/// frame ticker calls the repaint callback (or updates the widget) on every frame; once it rests
/// nothing runs. Each part (width and height, the four colour channels) is one `AnimatedValue`,
/// so retargeting keeps position and velocity. The process-wide `AnimationSwitch` makes every
/// change land at once.
///
///     Animated<QSizeF> m_size{scheduler, QSizeF(196, 32), this};   // member of a widget
///     m_size.set(model.currentSize());     // follows Transaction::current()
///     painter.fillPath(shape.path(QRectF(QPointF(), m_size.value())), Qt::black);  // paintEvent
template <typename T>
class Animated : public AnimatedClient {
    using Traits = AnimatedTraits<T>;

public:
    Animated(Scheduler& scheduler, const T& initial, QWidget* repaintWidget)
        : AnimatedClient(scheduler, repaintWidget)
    {
        jumpParts(Traits::split(initial));
    }
    Animated(Scheduler& scheduler, const T& initial, std::function<void()> onFrame = {})
        : AnimatedClient(scheduler, std::move(onFrame))
    {
        jumpParts(Traits::split(initial));
    }

    /// Moves to `target` with the animation of the change being made now
    /// (`Transaction::current()`); without one it lands at once. Setting the present target again
    /// changes nothing, not even the animation under way.
    void set(const T& target) { set(target, Transaction::current()); }

    /// Moves to `target` with `animation`, whatever transaction the change came with. Only the
    /// parts whose target changes take the animation: a height retargeted while the width still
    /// springs leaves the width on its own spring.
    void set(const T& target, const Animation& animation)
    {
        const auto parts = Traits::split(target);
        if (parts == targetParts())
            return;
        const double time = now();
        for (size_t i = 0; i < Traits::count; ++i) {
            if (parts[i] != m_parts[i].target())
                m_parts[i].setTarget(parts[i], animation, time);
        }
        wakeTicker();
    }

    /// Goes to `target` at once, dropping any motion; the widget repaints on the next frame.
    void jump(const T& target)
    {
        jumpParts(Traits::split(target));
        wakeTicker();
    }

    /// The value now.
    T value() const { return valueAt(now()); }
    /// The value at `time` on the scheduler's clock.
    T valueAt(double time) const
    {
        std::array<double, Traits::count> parts{};
        // A part at rest reads as its target exactly, so the last frame draws the final value.
        for (size_t i = 0; i < Traits::count; ++i)
            parts[i] = m_parts[i].isSettled(time) ? m_parts[i].target() : m_parts[i].value(time);
        return Traits::join(parts);
    }
    T target() const { return Traits::join(targetParts()); }
    bool isSettled() const { return isSettledAt(now()); }

protected:
    bool isSettledAt(double time) const override
    {
        for (const AnimatedValue& part : m_parts) {
            if (!part.isSettled(time))
                return false;
        }
        return true;
    }

private:
    std::array<double, Traits::count> targetParts() const
    {
        std::array<double, Traits::count> parts{};
        for (size_t i = 0; i < Traits::count; ++i)
            parts[i] = m_parts[i].target();
        return parts;
    }
    void jumpParts(const std::array<double, Traits::count>& parts)
    {
        for (size_t i = 0; i < Traits::count; ++i)
            m_parts[i].jump(parts[i]);
    }

    std::array<AnimatedValue, Traits::count> m_parts;
};
