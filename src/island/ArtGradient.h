#pragma once

#include <QLinearGradient>
#include <QRectF>

/// What stands in for a track's artwork until it arrives: "#FF9A7A", "#FF5F8F", "#B65CFF" evenly
/// spaced from the top-leading to the bottom-trailing corner of `rect`. The colours are read
/// once and shared by the disc, the card's thumbnail and its backdrop.
QLinearGradient artGradient(const QRectF& rect);
