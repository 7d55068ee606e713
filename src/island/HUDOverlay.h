#pragma once

#include "controllers/HUDState.h"

#include <QWidget>

struct ViewEnvironment;

/// The volume and brightness indicator: a symbol for what changed and a level bar, laid out in
/// the island's rectangle. Keeps showing the last indicator once the model drops it, so it can
/// fade out with its content.
///
/// Plain for now: the bar jumps to a new level instead of sliding.
class HUDOverlay : public QWidget {
    Q_OBJECT
public:
    explicit HUDOverlay(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~HUDOverlay() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HUDState m_shown;
};
