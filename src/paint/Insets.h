#pragma once

#include <QMarginsF>
#include <QRectF>

/// Edge insets as layouts give them: top, leading, bottom, trailing (left to right text).
struct Insets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    static Insets all(double inset) { return {inset, inset, inset, inset}; }

    QMarginsF margins() const { return {leading, top, trailing, bottom}; }
    double horizontal() const { return leading + trailing; }
    double vertical() const { return top + bottom; }
    /// `rect` with the insets taken off (a negative size where they do not fit).
    QRectF inset(const QRectF& rect) const
    {
        return {rect.left() + leading, rect.top() + top, rect.width() - horizontal(), rect.height() - vertical()};
    }
    bool operator==(const Insets&) const = default;
};
