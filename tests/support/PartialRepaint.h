#pragma once

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

/// Collects the region of `view` its widgets are asked to paint.
struct PaintedRegion : QObject {
    QWidget* view;
    QRegion region;
    explicit PaintedRegion(QWidget* v) : view(v) { qApp->installEventFilter(this); }
    ~PaintedRegion() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && (widget == view || view->isAncestorOf(widget)))
            region += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(view, QPoint()));
        return false;
    }
};

/// `region` of `view` (all of it when empty) painted over `image`, cleared there first, as a
/// translucent window repaints.
inline void renderInto(QImage& image, QWidget& view, const QRegion& region = {})
{
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : region.isEmpty() ? QRegion(view.rect()) : region)
        painter.fillRect(rect, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A region renders with its bounding rectangle at the target offset.
    view.render(&painter, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
}

/// The largest difference of one channel between two images of the same size and format.
inline int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff)));
        }
    }
    return largest;
}
