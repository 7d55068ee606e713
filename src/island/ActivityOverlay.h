#pragma once

#include "controllers/LiveActivity.h"

#include <QWidget>

#include <optional>

class QPainter;
struct ViewEnvironment;

/// The banner of the model's live activity (a device, power, lock, unlock, the launch), laid out
/// in the island's rectangle. Keeps showing the last banner once the model drops it, so it can
/// fade out with its content.
///
/// Plain for now: the banner appears without its entrance.
class ActivityOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ActivityOverlay(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~ActivityOverlay() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintLaunch(QPainter& painter);
    void paintStandard(QPainter& painter, const LiveActivity& activity);

    std::optional<LiveActivity> m_shown;
};
