#include "island/CollapsedContent.h"

#include "app/IslandModel.h"
#include "app/ViewEnvironment.h"
#include "app/ViewHelpers.h"
#include "controllers/NowPlayingController.h"
#include "island/Gradients.h"
#include "island/ImageEffects.h"
#include "island/RoundedShapes.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr double sidePadding = 18;
constexpr double discSide = 21;
constexpr int barCount = 5;
constexpr double barWidth = 2.5;
constexpr double barGap = 2.5;
constexpr double barFrameHeight = 15;

QList<QColor> artColors()
{
    return {colorFromHex(QStringLiteral("#FF9A7A")), colorFromHex(QStringLiteral("#FF5F8F")),
            colorFromHex(QStringLiteral("#B65CFF"))};
}
} // namespace

CollapsedContent::CollapsedContent(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_nowPlaying(environment.model.nowPlaying())
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_nowPlaying, &ObservableObject::changed, this, qOverload<>(&QWidget::update));
}

CollapsedContent::~CollapsedContent() = default;

void CollapsedContent::paintEvent(QPaintEvent*)
{
    const NowPlayingSnapshot& snapshot = m_nowPlaying.snapshot();
    if (!snapshot.hasTrack())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;

    const QRectF disc(sidePadding, middle - discSide / 2, discSide, discSide);
    QPainterPath circle;
    circle.addEllipse(disc);
    if (const std::optional<QImage>& artwork = m_nowPlaying.artwork(); artwork && !artwork->isNull()) {
        painter.save();
        painter.setClipPath(circle);
        painter.drawImage(disc, scaledToFill(*artwork, disc.size(), devicePixelRatioF()));
        painter.restore();
    } else {
        painter.fillPath(circle, topLeadingToBottomTrailingGradient(disc, artColors()));
    }

    const double barsWidth = barCount * barWidth + (barCount - 1) * barGap;
    double x = width() - sidePadding - barsWidth;
    for (int i = 0; i < barCount; ++i) {
        // A fixed, uneven stance while playing; the resting height while paused.
        const double scale = snapshot.isPlaying ? std::abs(std::sin(i * 0.7 + 1.2)) * 0.72 + 0.28 : 0.3;
        const double barHeight = barFrameHeight * scale;
        painter.fillPath(capsule(QRectF(x, middle - barHeight / 2, barWidth, barHeight)),
                         white(snapshot.isPlaying ? 0.95 : 0.4));
        x += barWidth + barGap;
    }
}
