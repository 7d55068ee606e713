#pragma once

#include <QColor>
#include <QList>

/// The aura's colour scheme, telling at a glance what the island is about.
enum class AuraMode { music, thermal, build, message, idle };

/// The mode's fill, leading to trailing edge, colours evenly spaced (one colour: a plain fill).
QList<QColor> auraColors(AuraMode mode);
