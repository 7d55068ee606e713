#pragma once

#include "core/Scheduler.h"
#include "platform/ScreenProvider.h"

class QScreen;

/// The displays Qt knows. Linux displays report no camera housing, so `safeTop` is 0 and the
/// side areas are absent. The main display is Qt's primary screen (the display of the window
/// that has the keyboard would be closer to "main", but X11 has no such notion for us to read).
class QtScreenProvider final : public ScreenProvider {
    Q_OBJECT
public:
    explicit QtScreenProvider(Scheduler& scheduler, QObject* parent = nullptr);

    QList<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> mainScreen() const override;

    static ScreenInfo describe(const QScreen* screen);

private:
    void follow(QScreen* screen);
    void scheduleChange();

    Scheduler& m_scheduler;
    TaskHandle m_pendingChange;
};
