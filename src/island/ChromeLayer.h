#pragma once

#include <QWidget>

#include <functional>

class QPainter;
class QRegion;

/// A see-through surface across the whole island view that `IslandChrome` paints on: one
/// beneath the island's content, one over it. Takes no pointer input.
class ChromeLayer : public QWidget {
    Q_OBJECT
public:
    using Paint = std::function<void(QPainter&, const QRegion&)>;

    ChromeLayer(Paint paint, QWidget* parent);
    ~ChromeLayer() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Paint m_paint;
};
