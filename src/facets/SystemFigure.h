#pragma once

#include <QString>

#include <optional>

/// How the System facet's parts show a figure: a reading the monitor took as its text, one it did
/// not take (a placeholder) as "—", dimmed.
namespace SystemFigure {

inline const QString unmeasured = QStringLiteral("\u2014");
inline constexpr double unmeasuredOpacity = 0.45;

/// The reading's text, or "—" without one.
inline QString text(const std::optional<QString>& reading) { return reading.value_or(unmeasured); }

} // namespace SystemFigure
