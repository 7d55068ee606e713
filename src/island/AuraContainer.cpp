/*
 * Hosts the aura view and keeps it in step with its inputs. Any `changed` signal from the model,
 * its now-playing, system and shelf parts, or the settings runs `refresh`, and so does a change of
 * translucency. `refresh` hides the view while the glow is off. Otherwise it recomputes the
 * parameters from `inputs()` and passes them on only when the view first appears or they differ.
 */
#include "island/AuraContainer.h"

#include "controllers/NowPlayingController.h"
#include "controllers/ShelfController.h"
#include "controllers/SystemMonitorController.h"
#include "island/AuraView.h"
#include "model/IslandModel.h"
#include "model/SettingsModel.h"

AuraContainer::AuraContainer(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_view(new AuraView(environment.scheduler, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    IslandModel& model = m_environment.model;
    // Every input is a published property of one of these; each tells its owner's `changed`.
    for (ObservableObject* source : std::initializer_list<ObservableObject*>{
             &model, &model.nowPlaying(), &model.system(), &model.shelf(), &m_environment.settings})
        connect(source, &ObservableObject::changed, this, &AuraContainer::refresh);
    // Runs once at construction so the view starts in the right state before any signal fires.
    refresh();
}

AuraContainer::~AuraContainer() = default;

void AuraContainer::setPanelTranslucent(bool translucent)
{
    if (translucent == m_translucent)
        return;
    m_translucent = translucent;
    refresh();
}

void AuraContainer::setCoveredRegion(const QRegion& region) { m_view->setCoveredRegion(region); }

AuraInputs AuraContainer::inputs() const
{
    const IslandModel& model = m_environment.model;
    const SystemMonitorController& system = model.system();
    AuraInputs inputs;
    inputs.state = model.state();
    inputs.activity = model.activity();
    inputs.islandSize = model.currentSize();
    inputs.playing = model.nowPlaying().snapshot().isPlaying;
    inputs.cpuTemp = system.recentCpuTemp();
    return inputs;
}

bool AuraContainer::isGlowShown() const { return m_environment.settings.showAura() && m_translucent; }

void AuraContainer::refresh()
{
    if (!isGlowShown()) {
        m_glowShown = false;
        m_view->hide();
        return;
    }
    const AuraParams params = auraParams(inputs());
    // When the glow has just been shown, the parameters go to the view with the extra `true`
    // before it is shown. After that they are set only when they differ from the view's current
    // ones.
    if (!m_glowShown) {
        m_glowShown = true;
        m_view->setParams(params, true);
        m_view->show();
    } else if (params != m_view->params()) {
        m_view->setParams(params);
    }
}

void AuraContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view always covers this whole widget.
    m_view->setGeometry(rect());
}
