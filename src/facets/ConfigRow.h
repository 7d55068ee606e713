#pragma once

#include "core/Animated.h"
#include "core/Published.h"
#include "core/Subscription.h"
#include "model/IslandFacet.h"
#include "model/ViewEnvironment.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class CardTransitionEffect;
class FacetCard;
class FacetTab;
class FacetView;

/// The expanded island's facet row and the card under it. Resting the pointer on a tab selects
/// its facet (within a spring); a black card with a caret pointing at the tab then holds that
/// facet's view, made afresh for each selection. A new card grows in while the one it replaces
/// fades and shrinks away. Leaving the row and the card together closes the card and collapses
/// the expanded tray row and note, at once.
///
/// `facet` is the island view's open facet; the row writes it and follows every change made to
/// it elsewhere. The row's height follows from its width, the tabs and the open card
/// (`heightForWidth`); every change of it is announced with `updateGeometry()`.
class ConfigRow : public QWidget {
    Q_OBJECT
public:
    ConfigRow(const ViewEnvironment& environment, Published<std::optional<IslandFacet>>& facet,
              QWidget* parent = nullptr);
    ~ConfigRow() override;

    /// The caret's offset from the card's centre for the tab at `index` of `count` shown tabs
    /// on an island `islandWidth` wide: ((index + 0.5) / count − 0.5) × (islandWidth − 26).
    static double caretOffset(int count, int index, double islandWidth);

    /// The tabs shown now, in order: System always, the others while their setting is on.
    QList<IslandFacet> shownFacets() const;
    /// The tab's hover area, in row coordinates; empty when the tab is hidden.
    QRect tabRect(IslandFacet facet) const;
    /// The card open now, and the facet view in it.
    FacetCard* card() const;
    FacetView* facetView() const;
    std::optional<IslandFacet> cardFacet() const;
    /// Pictures of replaced cards still fading out.
    int ghostCount() const;
    /// The arriving card's transition, while it runs.
    CardTransitionEffect* cardTransition() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    /// The tab row's height, without a card.
    double tabRowHeight() const;

protected:
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void facetChanged(const std::optional<IslandFacet>& facet);
    void selectTab(IslandFacet facet);
    void rebuildTabs();
    void placeChildren();
    void updateCaret();
    void heightChanged();
    void replaceCard(const std::optional<IslandFacet>& facet, const Animation& animation);
    void leaveCard(const Animation& animation);
    void arrivalFrame();
    FacetView* makeFacetView(IslandFacet facet);
    void paintTab(QPainter& painter, IslandFacet facet, const QRectF& area) const;
    int defaultWidth() const;

    ViewEnvironment m_environment;
    Published<std::optional<IslandFacet>>& m_facet;
    QList<QPointer<FacetTab>> m_tabs;
    std::map<IslandFacet, std::unique_ptr<Animated<double>>> m_rings;
    QPointer<FacetCard> m_card;
    QPointer<CardTransitionEffect> m_transition;
    Animated<double> m_arrival;
    bool m_leaving = false;
    Subscription m_facetSubscription;
    Subscription m_clipboardEnabled;
    Subscription m_fileTrayEnabled;
    Subscription m_quickNoteEnabled;
    Subscription m_metrics;
};
