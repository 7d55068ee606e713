#pragma once

#include "controllers/LiveActivity.h"
#include "core/Subscription.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ActivityContent;
class Scheduler;
struct ViewEnvironment;

/// Shows the model's live activity as a banner (`ActivityContent`) filling the island's banner
/// size. A banner is one activity value: the same value again keeps the banner on screen, a
/// different one replaces it with a new banner whose entrance plays afresh (the old one fades
/// out). A banner that went off screen, or whose activity ended, is not brought back: the next
/// activity gets a new one. While the island fades the overlay out, the last banner stays.
class ActivityOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ActivityOverlay(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~ActivityOverlay() override;

    /// The banner on screen now, if any.
    ActivityContent* banner() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void activityChanged(const std::optional<LiveActivity>& activity);
    void replaceBanner(const LiveActivity& activity);

    Scheduler& m_scheduler;
    const QString m_machineName;
    QPointer<ActivityContent> m_banner;
    /// The banner's activity has ended; the next activity, even an equal one, gets a new banner.
    bool m_bannerEnded = false;
    std::optional<LiveActivity> m_current;
    Subscription m_activity;
};
