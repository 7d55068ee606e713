#pragma once

#include <QString>

/// A playback time as "m:ss", minutes unbounded ("60:00" for an hour). Negative, NaN and infinite
/// values give "0:00"; values beyond the 64-bit range saturate.
QString durationText(double seconds);
