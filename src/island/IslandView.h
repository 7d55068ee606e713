#pragma once

#include "core/Published.h"
#include "core/Subscription.h"
#include "island/ContentSwitcher.h"
#include "island/IslandContentKind.h"
#include "island/IslandFrame.h"
#include "island/IslandHoverTracker.h"
#include "model/IslandFacet.h"
#include "model/ViewEnvironment.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

class AuraContainer;
class AuraReactionLayer;
class DropZonesOverlay;
class ExpandedContent;
class FacetChangeHandlers;
class IslandBackdrop;
class IslandDropDelegate;
class IslandOutline;
class PanelController;
class QMenu;
class QWindow;

/// The panel's root view: the island in every state, hanging from the top centre of the panel.
///
/// Back to front: the aura behind everything; the island's shadow and black body; the content,
/// clipped to the island's outline as drawn; the faint outline and the reaction flashes over it.
/// The island's size springs with the model's changes (its corner radius follows at once); the
/// content is laid out at the size the island is going to and revealed by the growing outline.
///
/// The content is the first that applies (HUD, banner, drop zones while a file is dragged over
/// the expanded island, expanded content, collapsed row), each fading in and out with the change.
/// The expanded content's natural height is reported to the model, which sizes the island by it.
///
/// Also: hover of the island and of the hover catcher from the panel's own pointer events (and,
/// while another program's file drag holds the pointer, from the drag over the island), the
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
    bool isPanelTranslucent() const { return m_translucent; }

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
    AuraContainer& aura() const { return *m_aura; }
    IslandBackdrop& backdrop() const { return *m_backdrop; }
    AuraReactionLayer& reactions() const { return *m_reactions; }
    const IslandHoverTracker& hover() const { return m_hover; }

protected:
    void showEvent(QShowEvent* event) override;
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
    void layoutContent();
    void frameMoved();
    void applyAccent(const QString& hex);
    void applyShadow();

    ViewEnvironment m_environment;
    IslandFrame m_frame;
    ContentSwitcher m_switcher;
    IslandHoverTracker m_hover;

    AuraContainer* m_aura;
    IslandBackdrop* m_backdrop;
    QWidget* m_contentHost;
    IslandOutline* m_outline;
    AuraReactionLayer* m_reactions;
    IslandDropDelegate* m_dropDelegate;
    FacetChangeHandlers* m_facetHandlers;

    std::optional<IslandContentKind> m_kind;
    QPointer<ExpandedContent> m_expanded;
    QPointer<DropZonesOverlay> m_dropZones;
    QRect m_chromeBounds;
    QPointer<QWindow> m_filteredWindow;
    bool m_translucent = true;
    /// Hover follows a file drag over the island.
    bool m_followingDrag = false;
    std::vector<Subscription> m_subscriptions;
};
