#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <algorithm>
#include <array>

/// How a value type splits into the numbers that animate independently, and joins back.
template <typename T>
struct AnimatedTraits;

template <>
struct AnimatedTraits<double> {
    static constexpr size_t count = 1;
    static std::array<double, count> split(double value) { return {value}; }
    static double join(const std::array<double, count>& parts) { return parts[0]; }
};

template <>
struct AnimatedTraits<QSizeF> {
    static constexpr size_t count = 2;
    static std::array<double, count> split(const QSizeF& size) { return {size.width(), size.height()}; }
    static QSizeF join(const std::array<double, count>& parts) { return {parts[0], parts[1]}; }
};

template <>
struct AnimatedTraits<QPointF> {
    static constexpr size_t count = 2;
    static std::array<double, count> split(const QPointF& point) { return {point.x(), point.y()}; }
    static QPointF join(const std::array<double, count>& parts) { return {parts[0], parts[1]}; }
};

/// Colours move through straight (not premultiplied) sRGB with alpha. A spring that overshoots
/// is clamped at the ends of each channel.
template <>
struct AnimatedTraits<QColor> {
    static constexpr size_t count = 4;
    static std::array<double, count> split(const QColor& color)
    {
        const QColor rgb = color.toRgb();
        return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    }
    static QColor join(const std::array<double, count>& parts)
    {
        auto channel = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
        return QColor::fromRgbF(channel(parts[0]), channel(parts[1]), channel(parts[2]), channel(parts[3]));
    }
};
