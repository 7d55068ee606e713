#pragma once

#include "paint/Insets.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

/// A box of `size` centred in `rect` less `insets`. When it is larger than that room it
/// overflows equally on both sides, as centred content does, rather than being pushed to one edge.
QRectF centerInPadded(const QRectF& rect, const Insets& insets, const QSizeF& size);

/// A rotation by `degrees` about the vertical axis through `centre`, seen in perspective from
/// `distance` in front of the plane (the smaller, the stronger the foreshortening; not finite or
/// not positive gives none). The same turn as `QTransform::rotate(degrees, Qt::YAxis)`, whose
/// distance Qt 6.4 fixes at 1024.
QTransform perspectiveRotateY(double degrees, QPointF centre, double distance);
