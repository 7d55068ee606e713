/*
 * Places the island's panel window: it picks a screen from the display-target setting, derives the
 * notch metrics the model sizes the island by, and puts a fixed-size panel at the top centre of
 * that screen with the root view hosted in it. Once a panel exists, every model change and every
 * change to the tray's drop flag recomputes the pointer region and the island outline, and these
 * reach the window only when they differ from the last values applied. Screen lock hides the
 * panel, and unlock shows it again after a short delay.
 */
#include "model/PanelController.h"

#include "controllers/ShelfController.h"
#include "model/IslandModel.h"
#include "model/SettingsModel.h"
#include "platform/PanelWindow.h"
#include "platform/ScreenLockMonitor.h"

#include <cmath>

namespace {
// The panel keeps this size on every screen; the island is drawn inside it.
constexpr QSizeF panelSize = IslandMetrics::kPanelSize;
// A housing whose side areas are unknown is taken to be this wide.
constexpr double fallbackNotchWidth = 200;
// Seconds between an unlock and the panel showing again.
constexpr double unlockShowDelay = 0.7;
} // namespace

PanelController::PanelController(ViewEnvironment views, ScreenLockMonitor& screenLock, PanelFactory makePanel,
                                 HostingViewFactory makeHostingView, QObject* parent)
    : QObject(parent),
      m_views(std::move(views)),
      m_model(&m_views.model),
      m_screenLock(screenLock),
      m_makePanel(std::move(makePanel)),
      m_makeHostingView(std::move(makeHostingView))
{
    // Until it is replaced, the root view is an empty translucent widget; createPanel calls
    // whatever makeRootView holds at that moment.
    makeRootView = [](const ViewEnvironment&) -> QWidget* {
        auto* blank = new QWidget;
        blank->setAttribute(Qt::WA_TranslucentBackground);
        return blank;
    };
}

PanelController::~PanelController()
{
    // Cancelling first keeps a pending unlock reshow from running on a destroyed controller.
    m_unlockShowTask.cancel();
    disconnect(m_modelChanges);
}

// ---- Placement rules ---------------------------------------------------------------------------

std::optional<ScreenInfo> PanelController::chooseScreen(const QString& displayTarget,
                                                        const QList<ScreenInfo>& screens,
                                                        const std::optional<ScreenInfo>& mainScreen)
{
    // Precedence: "main" returns the main screen even when there is none; a named id returns the
    // screen with that id; otherwise, or when no screen has that id, the first screen with a top
    // safe area, then the main screen, then the first screen. A target id naming a disconnected
    // display therefore lands on a notched screen if one exists.
    if (displayTarget == QLatin1String("main"))
        return mainScreen;
    if (displayTarget != QLatin1String("auto")) {
        for (const ScreenInfo& screen : screens) {
            // An empty id never matches, even against an empty target.
            if (!screen.id.isEmpty() && screen.id == displayTarget)
                return screen;
        }
    }
    for (const ScreenInfo& screen : screens) {
        if (screen.safeTop > 0)
            return screen;
    }
    if (mainScreen)
        return mainScreen;
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

QSizeF PanelController::notchSize(const ScreenInfo& screen)
{
    // The negated test also sends a zero, negative or NaN safe top to the notchless size.
    if (!(screen.safeTop > 0))
        return IslandMetrics::kNotchlessSize;
    double width = fallbackNotchWidth;
    if (screen.auxLeft && screen.auxRight) {
        // The gap runs from the right edge of the left area to the left edge of the right one: a
        // left area at 0, 700 wide, and a right area at 912 give a 212-wide notch.
        const double between = screen.auxRight->left() - (screen.auxLeft->left() + screen.auxLeft->width());
        if (between > 0)
            width = between;
    }
    return {width, screen.safeTop};
}

IslandMetrics PanelController::metricsFor(const ScreenInfo& screen)
{
    IslandMetrics metrics;
    metrics.notchSize = notchSize(screen);
    return metrics;
}

QRect PanelController::panelRect(const ScreenInfo& screen)
{
    // Centred on the frame and flush with its top. A 1512-wide frame at x 0 with a 601-wide panel
    // gives 455.5, floored to 455.
    const double midX = screen.frame.x() + screen.frame.width() / 2;
    const QRectF rect(midX - panelSize.width() / 2, screen.frame.top(), panelSize.width(), panelSize.height());
    return QRect(static_cast<int>(std::floor(rect.x())), static_cast<int>(std::floor(rect.y())),
                 static_cast<int>(panelSize.width()), static_cast<int>(panelSize.height()));
}

std::optional<ScreenInfo> PanelController::targetScreen() const
{
    if (!m_model)
        return std::nullopt;
    return chooseScreen(m_model->settings().displayTarget(), m_views.screens.screens(), m_views.screens.mainScreen());
}

QRectF PanelController::currentIslandRect() const
{
    return m_model ? m_model->metrics().hanging(m_model->currentSize()) : QRectF();
}

QRectF PanelController::islandHoverRect() const
{
    return m_model ? m_model->metrics().hanging(m_model->hoverSize()) : QRectF();
}

QRectF PanelController::hoverCatcherRect() const
{
    return m_model ? m_model->metrics().hanging(m_model->metrics().collapsedSize) : QRectF();
}

QList<QRectF> PanelController::pointerRegion() const
{
    const QRectF island = islandHoverRect();
    const QRectF catcher = hoverCatcherRect();
    // One rectangle is enough when the catcher is empty or already inside the island; otherwise
    // the pointer region is both.
    if (catcher.isEmpty() || island.contains(catcher))
        return {island};
    return {island, catcher};
}

// ---- Showing and placing -----------------------------------------------------------------------

void PanelController::showPanel()
{
    const std::optional<ScreenInfo> screen = targetScreen();
    // With no screen or with a panel already made this does nothing, so a second call never builds
    // a second panel or a second set of lock observers.
    if (!screen || m_panel)
        return;
    createPanel(*screen);
    installLockObservers();
}

void PanelController::createPanel(const ScreenInfo& screen)
{
    // Metrics come first, so the first island rectangle is measured against this screen's notch.
    applyMetrics(screen);
    const QRect frame = panelRect(screen);
    std::unique_ptr<PanelWindow> panel = m_makePanel();

    QWidget* root = makeRootView(m_views);
    root->setFixedSize(panelSize.toSize());
    // The hosting view gets a callback, so it reads the island rectangle each time it needs it
    // instead of a copy.
    QWidget* hosting = m_makeHostingView(root, [this] { return currentIslandRect(); });
    panel->setContentView(hosting);

    panel->setFrame(frame);
    panel->setShapeChangedHandler([this] { reportTranslucency(); });
    // The panel is stored before updateIslandRegion runs, because that method returns early
    // without one.
    m_panel = std::move(panel);
    m_hostingView = hosting;
    m_rootView = root;
    updateIslandRegion();
    orderPanelFront();

    // Anything that changes the island's size or radius is a published property of the model.
    m_modelChanges = connect(m_model, &ObservableObject::changed, this, &PanelController::updateIslandRegion);
    // So is the tray's drop flag, which belongs to the tray.
    m_dropActiveToken = m_model->shelf().dropActive.subscribeLater([this](bool) { updateIslandRegion(); });
    // A collapsing island has no more use for a keyboard it borrowed for typing.
    m_stateToken = m_model->state.subscribeLater([this](IslandState state) {
        // Both idle and peek count as collapsing here.
        if (state != IslandState::expanded)
            m_panel->handBackKeyboardFocus();
    });
}

void PanelController::repositionPanel()
{
    if (!m_panel) {
        // A panel that could not be shown at launch (no display yet) appears once there is one.
        showPanel();
        return;
    }
    const std::optional<ScreenInfo> screen = targetScreen();
    if (!screen)
        return;
    applyMetrics(*screen);
    // Only the frame and metrics change; the same panel is kept.
    m_panel->setFrame(panelRect(*screen));
    // The hosted widgets stay: rebuilding them would lose an open facet or the editor's cursor.
    updateIslandRegion();
    orderPanelFront();
}

void PanelController::orderPanelFront()
{
    // Callers make sure a panel exists before calling this.
    m_panel->orderFront();
    // Showing is when the panel looks again for a compositing manager (it also hears of one
    // starting or stopping while shown).
    reportTranslucency();
}

void PanelController::reportTranslucency()
{
    // The panel is translucent when it is not shaped to the island; the signal is emitted only
    // when that answer changes.
    const bool translucent = !m_panel->isShapedToIsland();
    if (translucent == m_translucent)
        return;
    m_translucent = translucent;
    emit translucencyChanged(translucent);
}

void PanelController::applyMetrics(const ScreenInfo& screen)
{
    // Assigning the published metrics raises the model's change, which calls updateIslandRegion
    // once a panel is connected.
    m_model->metrics = metricsFor(screen);
}

void PanelController::updateIslandRegion()
{
    if (!m_panel || !m_model)
        return;
    // The model tells of every assignment, most of which leave the island as it is.
    const QRectF island = currentIslandRect();
    const QRectF hover = islandHoverRect();
    const QRectF catcher = hoverCatcherRect();
    const double radius = m_model->currentCornerRadius();
    // On the first call nothing has been applied yet, so the values always reach the window.
    if (m_appliedIsland && *m_appliedIsland == island && m_appliedHover == hover && m_appliedCatcher == catcher
        && m_appliedRadius == radius)
        return;
    m_appliedIsland = island;
    m_appliedHover = hover;
    m_appliedCatcher = catcher;
    m_appliedRadius = radius;
    // The catcher takes the pointer too, so hovering beside a notch-sized island reports.
    m_panel->setInputRegion(pointerRegion());
    m_panel->setIslandOutline(island, radius);
}

// ---- Screen lock -------------------------------------------------------------------------------

void PanelController::installLockObservers()
{
    // Observing a second time would double every lock and unlock callback.
    if (m_lockToken.isActive())
        return;
    // The guarded pointer makes a lock or unlock that arrives after destruction do nothing.
    QPointer<PanelController> self(this);
    m_lockToken = m_screenLock.observe(
        [self] {
            if (self)
                self->onLocked();
        },
        [self] {
            if (self)
                self->onUnlocked();
        });
}

void PanelController::onLocked()
{
    // Cancelling the pending reshow keeps a lock that comes during the unlock delay from bringing
    // the panel back.
    m_unlockShowTask.cancel();
    if (m_panel)
        m_panel->orderOut();
}

void PanelController::onUnlocked()
{
    // Each unlock restarts the delay, so quick unlocks show the panel once, 0.7 seconds after the
    // last one.
    m_unlockShowTask.cancel();
    m_unlockShowTask = m_views.scheduler.after(unlockShowDelay, [this] {
        // With no panel yet, the reshow does nothing; showPanel or repositionPanel creates one.
        if (m_panel)
            orderPanelFront();
    }, this);
}
