#include "island/IslandView.h"

#include "controllers/ShelfController.h"
#include "core/Sanitize.h"
#include "facets/ConfigRow.h"
#include "facets/DropZonesOverlay.h"
#include "facets/NoteEditor.h"
#include "facets/NotePopover.h"
#include "island/ActivityOverlay.h"
#include "island/CollapsedContent.h"
#include "island/ExpandedContent.h"
#include "island/FacetChangeHandlers.h"
#include "island/HUDOverlay.h"
#include "island/IslandChrome.h"
#include "island/IslandDropDelegate.h"
#include "model/IslandModel.h"
#include "model/PanelController.h"
#include "model/SettingsModel.h"
#include "paint/Colors.h"
#include "paint/IslandShape.h"
#include "platform/PointerButtons.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMenu>

#include <cmath>

namespace {
const Spring contentHeightSpring{0.4, 0.9, 0};
constexpr double ignoredHeight = 1;
constexpr double heightTolerance = 0.5;
/// The cross-fade between the expanded content and the drop zones.
const EasedCurve dropZonesFade{EasedCurve::Curve::easeInOut, 0.2};

bool isDropSwitch(std::optional<IslandContentKind> from, IslandContentKind to)
{
    auto expandedOrZones = [](IslandContentKind kind) {
        return kind == IslandContentKind::expanded || kind == IslandContentKind::dropZones;
    };
    return from && expandedOrZones(*from) && expandedOrZones(to);
}
} // namespace

IslandView::IslandView(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      m_environment(environment),
      m_frame(environment.scheduler, environment.model.metrics().panelSize.width(), environment.model.currentSize(),
              environment.model.currentCornerRadius(), [this] { frameMoved(); }),
      m_switcher(environment.scheduler),
      m_chrome(new IslandChrome(environment, m_frame, this)),
      m_contentHost(new QWidget(this)),
      m_dropDelegate(new IslandDropDelegate(m_environment, facet, this)),
      m_facetHandlers(new FacetChangeHandlers(
          environment.model, environment.scheduler, facet,
          [model = QPointer<IslandModel>(&environment.model)](bool on) {
              if (model)
                  model->setSystemMonitoring(on);
          },
          this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    m_contentHost->setAttribute(Qt::WA_TranslucentBackground);
    m_contentHost->stackUnder(m_chrome->overLayer());
    m_switcher.clip = [this] { return IslandShape::outline(m_frame.rect(), m_frame.radius()); };

    m_hover.islandHover = [this](bool inside) { m_environment.model.hoverChanged(inside); };
    m_hover.catcherEntered = [this] { m_environment.model.hoverEntered(true); };

    IslandModel& model = m_environment.model;
    // Everything that sizes the island or picks its content is a published property of the
    // model, told through its `changed`, except the tray's drop flag and the drag over the island.
    connect(&model, &ObservableObject::changed, this, &IslandView::refresh);
    m_subscriptions.push_back(model.shelf().dropActive.subscribeLater([this](bool) { refresh(); }));
    m_subscriptions.push_back(m_dropDelegate->dropTargeted.subscribeLater([this](bool) { refresh(); }));
    m_subscriptions.push_back(m_dropDelegate->hoveredZone.subscribeLater([this](const std::optional<DropZone>& zone) {
        if (m_dropZones)
            m_dropZones->setHovered(zone);
    }));
    m_subscriptions.push_back(m_environment.settings.accentHex.subscribe([this](const QString& hex) { applyAccent(hex); }));
    // The quick-note shortcut opens the Note card to be typed into: once it is open, the editor
    // has the keyboard (and the panel borrows it for that).
    m_subscriptions.push_back(model.requestedFacet.subscribeLater([this](const std::optional<IslandFacet>& requested) {
        if (requested == IslandFacet::note)
            m_focusNoteTask = m_environment.scheduler.after(0, [this] { focusNoteEditor(); }, this);
    }));

    // What the island shows when the view is made appears as it is, not animated in.
    withAnimation(Animation{}, [this] { refresh(); });
}

IslandView::~IslandView()
{
    // The layers and the content refer to this view's frame and facet: they go first.
    m_subscriptions.clear();
    delete m_facetHandlers;
    delete m_contentHost;
    delete m_chrome;
    delete m_dropDelegate;
}

void IslandView::hostIn(PanelController& panels)
{
    panels.makeRootView = [&panels](const ViewEnvironment& environment) -> QWidget* {
        auto* view = new IslandView(environment);
        view->setPanelTranslucent(panels.isPanelTranslucent());
        connect(&panels, &PanelController::translucencyChanged, view, &IslandView::setPanelTranslucent);
        return view;
    };
}

ExpandedContent* IslandView::expandedContent() const { return m_expanded; }

double IslandView::panelWidth() const { return m_environment.model.metrics().panelSize.width(); }

QRectF IslandView::islandHoverRect() const
{
    const IslandModel& model = m_environment.model;
    return model.metrics().hanging(model.hoverSize());
}

QRectF IslandView::hoverCatcherRect() const
{
    const IslandMetrics& metrics = m_environment.model.metrics();
    return metrics.hanging(metrics.collapsedSize);
}

// ---- Following the model ------------------------------------------------------------------------

void IslandView::refresh()
{
    const IslandModel& model = m_environment.model;
    m_frame.setPanelWidth(panelWidth());
    m_frame.setTarget(model.currentSize(), model.currentCornerRadius());
    m_hover.setAreas(islandHoverRect(), hoverCatcherRect());
    updateContent();
}

void IslandView::updateContent()
{
    const IslandModel& model = m_environment.model;
    const bool expandedShown = showsExpandedContent(model.state(), model.activity());
    bool opened = false;
    if (expandedShown && !m_expanded) {
        openExpandedContent();
        opened = true;
    }
    const IslandContentKind kind =
        ::contentKind(model.hud(), model.activity(), model.state(), m_dropDelegate->dropTargeted());
    if (kind != m_kind) {
        const Animation animation = isDropSwitch(m_kind, kind) ? Animation(dropZonesFade) : Transaction::current();
        QWidget* incoming = kind == IslandContentKind::expanded ? m_expanded.data() : makeContent(kind);
        m_kind = kind;
        m_switcher.show(incoming, animation);
    }
    if (!expandedShown && m_expanded) {
        m_switcher.setKept(m_expanded, false);
        m_expanded = nullptr;
    }
    layoutContent();
    // Measured once it is in place; the model's answer comes back here through `refresh`.
    if (opened && m_expanded)
        reportContentHeight(m_expanded->naturalHeight());
}

QWidget* IslandView::makeContent(IslandContentKind kind)
{
    switch (kind) {
    case IslandContentKind::hud:
        return new HUDOverlay(m_environment, m_contentHost);
    case IslandContentKind::activity:
        return new ActivityOverlay(m_environment, m_contentHost);
    case IslandContentKind::dropZones: {
        auto* zones = new DropZonesOverlay(m_environment, m_contentHost);
        zones->setHovered(m_dropDelegate->hoveredZone());
        m_dropZones = zones;
        return zones;
    }
    case IslandContentKind::expanded:
        break;
    case IslandContentKind::collapsed:
        return new CollapsedContent(m_environment, m_contentHost);
    }
    return nullptr;
}

void IslandView::openExpandedContent()
{
    auto* expanded = new ExpandedContent(m_environment, facet, m_contentHost);
    expanded->hide();
    m_switcher.setKept(expanded, true);
    connect(expanded, &ExpandedContent::layoutChanged, this, [this](double height) {
        layoutContent();
        reportContentHeight(height);
    });
    m_expanded = expanded;
    holdFocusWhileInactive();
}

void IslandView::holdFocusWhileInactive()
{
    // Activating a window with no focus of its own hands it to the first control, silently, and
    // the first Tab then skips that one. Held by the island itself, the focus comes back here,
    // and Tab goes on from the island to the card's first control, with its ring.
    if (!isActiveWindow())
        setFocus(Qt::OtherFocusReason);
}

void IslandView::focusNoteEditor()
{
    if (!m_expanded)
        return;
    if (auto* note = qobject_cast<NotePopover*>(m_expanded->configRow().facetView()))
        note->editor()->setFocus(Qt::OtherFocusReason);
}

void IslandView::layoutContent()
{
    if (m_expanded) {
        const double width = m_environment.model.metrics().expandedSize.width();
        const double height = m_expanded->naturalHeight(width);
        m_expanded->setGeometry(QRectF((panelWidth() - width) * 0.5, 0, width, height).toRect());
    }
    QWidget* shown = m_switcher.current();
    if (shown && shown != m_expanded)
        shown->setGeometry(islandRect().toRect());
}

void IslandView::reportContentHeight(double height)
{
    if (!(height > ignoredHeight))
        return;
    IslandModel& model = m_environment.model;
    if (!(std::abs(height - model.expandedContentHeight()) > heightTolerance))
        return;
    withAnimation(contentHeightSpring, [&] { model.expandedContentHeight = height; });
}

// ---- Drawing --------------------------------------------------------------------------------------

void IslandView::frameMoved()
{
    const QPainterPath outline = IslandShape::outline(m_frame.rect(), m_frame.radius());
    // The content is clipped to the outline as drawn; its aliased edge lies under the outline's stroke.
    QRegion clip(outline.toFillPolygon().toPolygon());
    if (clip.isEmpty())
        clip = QRegion(0, 0, 1, 1); // an empty mask would mean no mask
    m_contentHost->setMask(clip);
    m_chrome->frameMoved(outline);
}

void IslandView::setPanelTranslucent(bool translucent) { m_chrome->setPanelTranslucent(translucent); }

bool IslandView::isPanelTranslucent() const { return m_chrome->isPanelTranslucent(); }

void IslandView::applyAccent(const QString& hex)
{
    const QColor accent = colorFromHex(hex);
    // Controls inside the island (buttons, sliders, selections) take the accent as their highlight.
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, accent);
    setPalette(tinted);
}

void IslandView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_chrome->setGeometry(rect());
    m_contentHost->setGeometry(rect());
    frameMoved();
}

// ---- Pointer, menu and drops ----------------------------------------------------------------------

void IslandView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hover is read from the window's own crossing and motion events, whichever widget is under
    // the pointer.
    m_windowFilter.follow(this);
    holdFocusWhileInactive();
}

bool IslandView::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_windowFilter.isWindow(watched))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove: {
        const auto* pointer = static_cast<QSinglePointEvent*>(event);
        // A release that went elsewhere (a drag out, a menu) leaves no button down here.
        if (!(pointer->buttons() & Qt::LeftButton))
            m_hover.released();
        m_hover.pointerMoved(mapFrom(window(), pointer->position()));
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton)
            m_hover.pressed();
        endControlFocusOutside(mapFrom(window(), press->position()));
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_hover.released();
        break;
    case QEvent::Leave:
        m_hover.pointerMoved(std::nullopt);
        checkHold();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QMenu* IslandView::buildContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* settings = menu->addAction(QStringLiteral("Nimbrel Settings\u2026"));
    connect(settings, &QAction::triggered, this, [this] {
        if (m_environment.model.onOpenSettings)
            m_environment.model.onOpenSettings();
    });
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Quit Nimbrel"));
    connect(quit, &QAction::triggered, this, [this] {
        if (m_environment.requestQuit)
            m_environment.requestQuit();
    });
    return menu;
}

void IslandView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden island hears no release and no leaving: nothing holds it, and no pointer is over it.
    m_hover.released();
    m_hover.pointerMoved(std::nullopt);
}

bool IslandView::isLeftButtonDown() const
{
    if (m_environment.pointerButtons)
        return m_environment.pointerButtons->isLeftButtonDown();
    return QGuiApplication::mouseButtons() & Qt::LeftButton;
}

void IslandView::checkHold()
{
    m_holdCheck.cancel();
    if (!m_hover.isHeld())
        return;
    if (!isLeftButtonDown()) {
        m_hover.released();
        return;
    }
    // Still down away from the island: its release may yet go to another client (a grab taken
    // meanwhile), so the button is looked at once more when the island would have collapsed.
    if (m_hover.isPointerOutsideIsland()) {
        const double delay =
            Sanitize::duration(m_environment.settings.autoCollapse(), SettingsDefaults::autoCollapse);
        m_holdCheck = m_environment.scheduler.after(delay, [this] {
            if (m_hover.isHeld() && !isLeftButtonDown())
                m_hover.released();
        }, this);
    }
}

void IslandView::endControlFocusOutside(QPointF position)
{
    // Tab gives the card's controls the keyboard (with their ring); a click anywhere else on the
    // island takes it back from them, so an arrow key meant for a note never seeks the track. A
    // text field keeps its focus through clicks around it, as text fields do.
    QWidget* focused = window()->focusWidget();
    if (!focused || focused == this || !isAncestorOf(focused) || (focused->focusPolicy() & Qt::ClickFocus))
        return;
    const QWidget* under = childAt(position.toPoint());
    if (under && (under == focused || focused->isAncestorOf(under)))
        return;
    setFocus(Qt::MouseFocusReason);
}

void IslandView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu takes the pointer while it is open, and with it the release of a button held on
    // the island: once it has closed, the button is looked at where the server has it.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        QMetaObject::invokeMethod(this, &IslandView::checkHold, Qt::QueuedConnection);
    });
    menu->popup(event->globalPos());
    event->accept();
}

void IslandView::dragEnterEvent(QDragEnterEvent* event)
{
    m_dropDelegate->enter(event, islandRect());
    followDrag(event->position());
}

void IslandView::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropDelegate->move(event, islandRect());
    followDrag(event->position());
}

void IslandView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropDelegate->leave();
    followDrag(std::nullopt);
}

void IslandView::dropEvent(QDropEvent* event)
{
    followDrag(event->position());
    // The pointer rests where the file was dropped; the panel's crossing events take over again.
    m_followingDrag = false;
    m_dropDelegate->drop(event, islandRect());
}

void IslandView::followDrag(std::optional<QPointF> position)
{
    // Another program's drag holds the pointer, so the panel hears no crossing or motion while
    // it lasts: a file drag the island takes stands for the pointer, and its going off the island
    // is the pointer leaving, which lets the island collapse as usual.
    m_hover.released(); // a drag holds the pointer: no press of the island is held through it
    if (m_dropDelegate->dropTargeted()) {
        m_followingDrag = true;
        m_hover.pointerMoved(position);
    } else if (std::exchange(m_followingDrag, false)) {
        m_hover.pointerMoved(std::nullopt);
    }
}
