#pragma once

// Words the island's code coins:
// - kept image: a drawing that holds still (the still glow, the still body, the outline's stroke)
//   made once as an image in the device pixels it lands on, and copied or blended from then on
//   until its key (shape, size, what it shows) changes.
// - still body: the island's shadow and black shape, with its outline while the aura pulses,
//   once the island's size rests; what is drawn over the glow's pulse as one kept drawing.
// - cover: the part of the island's body that lies over the glow and hides it; where the body
//   covers opaquely the glow is never repainted, and around it the still body is drawn with the
//   glow in one pass.
// - ring: the area around a still island the aura's pulse repaints each frame, the glow's reach
//   without the island's opaque body.
// - bands: the ring cut by how much the pulse changes its pixels: near the island every frame,
//   further out only once the pulse has moved enough to change a pixel by half a level.
// - pulse strength: the opacity of the glow's pulsing copy now, between the aura's lowest and
//   highest pulse, times how far the pulse has faded in.

#include "core/Published.h"
#include "core/Scheduler.h"
#include "core/Subscription.h"
#include "island/ContentSwitcher.h"
#include "island/IslandContentKind.h"
#include "island/IslandFrame.h"
#include "island/IslandHoverTracker.h"
#include "island/WindowEventFilter.h"
#include "model/IslandFacet.h"
#include "model/ViewEnvironment.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

class DropZonesOverlay;
class ExpandedContent;
class FacetChangeHandlers;
class IslandChrome;
class IslandDropDelegate;
class PanelController;
class QMenu;

/// The panel's root view: the island in every state, hanging from the top centre of the panel.
///
/// Back to front: the aura behind everything; the island's shadow and black body; the content,
/// clipped to the island's outline as drawn; the faint outline and the reaction flashes over it.
/// What lies around the content is drawn by `IslandChrome`.
/// The island's size springs with the model's changes (its corner radius follows at once); the
/// content is laid out at the size the island is going to and revealed by the growing outline.
///
/// The content is the first that applies (HUD, banner, drop zones while a file is dragged over
/// the expanded island, expanded content, collapsed row), each fading in and out with the change.
/// The expanded content's natural height is reported to the model, which sizes the island by it.
///
/// Also: hover of the island and of the hover catcher from the panel's own pointer events (and,
/// while another program's file drag holds the pointer, from the drag over the island), a hold
/// of the island ended as soon as its button is found up (on leaving, once a menu closes, when
/// the island would have collapsed), the keyboard focus (the card's controls lose it to a click
/// elsewhere; the quick-note shortcut puts it into the note editor), the
/// island's context menu, file drags handed to the drop delegate, the open facet kept consistent
/// with the island, and the accent colour passed down the whole tree (and as its highlight).
class IslandView : public QWidget {
    Q_OBJECT
public:
    explicit IslandView(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~IslandView() override;

    /// Makes `panels` host an island view, told whether the panel shows translucency.
    static void hostIn(PanelController& panels);

    /// The facet whose card is open in the expanded island.
    Published<std::optional<IslandFacet>> facet{nullptr, std::nullopt};

    /// Stores a measured height of the expanded content in the model: nothing at 1 point or
    /// less, or within half a point of the stored height; otherwise with a spring (0.4, 0.9).
    void reportContentHeight(double height);

    /// The island's menu: "Nimbrel Settings…", a separator, "Quit Nimbrel".
    QMenu* buildContextMenu(QWidget* parent = nullptr);

    /// Whether the panel shows translucent pixels; without, no aura and no shadow are drawn.
    void setPanelTranslucent(bool translucent);
    bool isPanelTranslucent() const;

    /// The island's rectangle for the present state (what drops use), the area that counts as
    /// the island for hover (the same but while the HUD shows over the expanded island, see
    /// `IslandModel::hoverSize`), and the hover catcher's.
    QRectF islandRect() const { return m_frame.targetRect(); }
    QRectF islandHoverRect() const;
    QRectF hoverCatcherRect() const;

    const IslandFrame& frame() const { return m_frame; }
    IslandContentKind contentKind() const { return m_kind.value_or(IslandContentKind::collapsed); }
    /// The content shown (or coming in).
    QWidget* content() const { return m_switcher.current(); }
    const ContentSwitcher& contentSwitcher() const { return m_switcher; }
    /// The expanded content while the island shows it (also hidden behind a HUD or drop zones).
    ExpandedContent* expandedContent() const;
    IslandDropDelegate& dropDelegate() const { return *m_dropDelegate; }
    /// The aura, the island's body, its outline and its flashes.
    IslandChrome& chrome() const { return *m_chrome; }
    const IslandHoverTracker& hover() const { return m_hover; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double panelWidth() const;
    /// Feeds hover from a file drag: its position while it is over the island, and its leaving.
    void followDrag(std::optional<QPointF> position);
    void refresh();
    void updateContent();
    QWidget* makeContent(IslandContentKind kind);
    void openExpandedContent();
    void holdFocusWhileInactive();
    /// Puts the keyboard focus into the open Note card's editor.
    void focusNoteEditor();
    /// A press at `position` (this view's coordinates) ends the keyboard focus on a control that
    /// Tab gave it, unless it lands on that control.
    void endControlFocusOutside(QPointF position);
    /// Whether the left button is down as the display server has it.
    bool isLeftButtonDown() const;
    /// Ends a hold of the island whose button is found up (its release went elsewhere).
    void checkHold();
    void layoutContent();
    void frameMoved();
    void applyAccent(const QString& hex);

    ViewEnvironment m_environment;
    IslandFrame m_frame;
    ContentSwitcher m_switcher;
    IslandHoverTracker m_hover;

    IslandChrome* m_chrome;
    QWidget* m_contentHost;
    IslandDropDelegate* m_dropDelegate;
    FacetChangeHandlers* m_facetHandlers;

    std::optional<IslandContentKind> m_kind;
    QPointer<ExpandedContent> m_expanded;
    QPointer<DropZonesOverlay> m_dropZones;
    WindowEventFilter m_windowFilter{this};
    /// Hover follows a file drag over the island.
    bool m_followingDrag = false;
    TaskHandle m_holdCheck;
    TaskHandle m_focusNoteTask;
    std::vector<Subscription> m_subscriptions;
};
