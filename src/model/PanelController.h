#pragma once

#include "core/Scheduler.h"
#include "core/Subscription.h"
#include "model/IslandMetrics.h"
#include "model/ViewEnvironment.h"
#include "platform/ScreenProvider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class IslandModel;
class PanelWindow;
class ScreenLockMonitor;

/// Places the island's panel at the top centre of the chosen display, hosts the island in it,
/// keeps the panel's pointer area equal to the island and its hover catcher, moves it when the
/// displays or the `displayTarget` setting change, and hides it while the screen is locked. When
/// the island collapses, the panel hands back a keyboard focus it borrowed for typing. Main
/// thread only.
class PanelController : public QObject {
    Q_OBJECT
public:
    using PanelFactory = std::function<std::unique_ptr<PanelWindow>()>;
    /// Builds the island's widget tree for the panel.
    using RootViewFactory = std::function<QWidget*(const ViewEnvironment&)>;
    /// Builds the panel's content around the island's widget tree: a view that takes the pointer
    /// only over `islandRect()` (the island in the panel's coordinates) and lets it through
    /// elsewhere. A view, so the application hands it in.
    using HostingViewFactory = std::function<QWidget*(QWidget* root, std::function<QRectF()> islandRect)>;

    /// Places the island of `views.model` on `views.screens`.
    PanelController(ViewEnvironment views, ScreenLockMonitor& screenLock, PanelFactory makePanel,
                    HostingViewFactory makeHostingView, QObject* parent = nullptr);
    ~PanelController() override;

    /// Builds the island's views over the environment; an empty, transparent widget until the
    /// application sets the island's own.
    RootViewFactory makeRootView;

    /// Creates and shows the panel on the target display and starts following the lock state.
    /// Does nothing while there is no display.
    virtual void showPanel();
    /// Moves the panel to the current target display and refreshes the metrics; creates it when
    /// there was no display before. Also shows a panel hidden by a lock.
    virtual void repositionPanel();

    std::optional<ScreenInfo> targetScreen() const;
    /// The island in the panel's coordinates (origin top-left); empty once the model is gone.
    QRectF currentIslandRect() const;
    /// The area that counts as the island for the pointer (`IslandModel::hoverSize`), placed as
    /// the island is; empty once the model is gone.
    QRectF islandHoverRect() const;
    /// The hover catcher: the collapsed island's size at the top centre, whatever the island's
    /// size; empty once the model is gone.
    QRectF hoverCatcherRect() const;
    /// Where the panel takes the pointer: the island's hover area and, where it reaches beyond
    /// that, the hover catcher.
    QList<QRectF> pointerRegion() const;
    /// False while the panel is cut to the island because the display shows no translucency.
    bool isPanelTranslucent() const { return m_translucent; }
    void installLockObservers();

    PanelWindow* panel() const { return m_panel.get(); }
    /// The panel's content, as `HostingViewFactory` built it.
    QWidget* hostingView() const { return m_hostingView; }
    /// The island's widget tree in the panel, as `makeRootView` built it.
    QWidget* rootView() const { return m_rootView; }

    // ---- Placement rules -------------------------------------------------------------------
    /// "main": the main display. A display identifier: that display when connected, else as
    /// "auto". "auto": the first display with a camera housing, else the main one, else the first.
    static std::optional<ScreenInfo> chooseScreen(const QString& displayTarget, const QList<ScreenInfo>& screens,
                                                  const std::optional<ScreenInfo>& mainScreen);
    /// The camera housing's size, or the island's own `IslandMetrics::kNotchlessSize` on a display
    /// without one.
    static QSizeF notchSize(const ScreenInfo& screen);
    /// The island's metrics on `screen`: the defaults, with the notch of that display.
    static IslandMetrics metricsFor(const ScreenInfo& screen);
    /// `IslandMetrics::kPanelSize`, hanging from the display's top edge, centred on it.
    static QRect panelRect(const ScreenInfo& screen);

signals:
    /// The panel started or stopped showing translucent pixels (a compositing manager came or
    /// went).
    void translucencyChanged(bool translucent);

private:
    void createPanel(const ScreenInfo& screen);
    void applyMetrics(const ScreenInfo& screen);
    void updateIslandRegion();
    void orderPanelFront();
    void reportTranslucency();
    void onLocked();
    void onUnlocked();

    ViewEnvironment m_views;
    /// The environment's model, watched: the panel may outlive it.
    QPointer<IslandModel> m_model;
    ScreenLockMonitor& m_screenLock;
    PanelFactory m_makePanel;
    HostingViewFactory m_makeHostingView;

    std::unique_ptr<PanelWindow> m_panel;
    QPointer<QWidget> m_hostingView;
    QPointer<QWidget> m_rootView;
    Subscription m_lockToken;
    TaskHandle m_unlockShowTask;
    QMetaObject::Connection m_modelChanges;
    Subscription m_dropActiveToken;
    Subscription m_stateToken;
    std::optional<QRectF> m_appliedIsland;
    QRectF m_appliedHover;
    QRectF m_appliedCatcher;
    double m_appliedRadius = 0;
    bool m_translucent = true;
};
