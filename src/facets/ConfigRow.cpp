/*
 * Lays out a row of facet tabs with a card under it and keeps the card in step with the shared
 * facet value. Hovering a tab writes the facet inside a spring. The facet subscription then moves
 * each tab's ring and, when the facet differs from the open card's, replaces the card, animating
 * only when the write carried an animation. A replaced card leaves a CardGhost picture behind it,
 * while the new card grows through a CardTransitionEffect driven by m_arrival until it settles.
 * Setting changes rebuild the tabs, and metric changes move the card's caret.
 */
#include "facets/ConfigRow.h"

#include "facets/CardGhost.h"
#include "facets/CardTransitionEffect.h"
#include "facets/ClipboardPopover.h"
#include "facets/FacetCard.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "facets/FacetTab.h"
#include "facets/FilesPopover.h"
#include "facets/NotePopover.h"
#include "facets/SystemPopover.h"
#include "model/IslandModel.h"
#include "model/SettingsModel.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/ScopedOpacity.h"
#include "paint/SymbolRegistry.h"
#include "paint/TextDrawing.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include <cmath>

namespace G = FacetGeometry::Row;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

namespace {

// The symbol and title a facet's tab shows.
struct TabLook {
    SymbolName symbol;
    const char* title;
};

TabLook lookOf(IslandFacet facet)
{
    switch (facet) {
    case IslandFacet::system:
        return {"cpu"_symbol, "System"};
    case IslandFacet::clipboard:
        return {"doc.on.clipboard"_symbol, "Clipboard"};
    case IslandFacet::files:
        return {"tray.full"_symbol, "Files"};
    case IslandFacet::note:
        return {"note.text"_symbol, "Note"};
    }
    // Reached only for a value outside the cases above; it gives an empty title.
    return {"cpu"_symbol, ""};
}

} // namespace

ConfigRow::ConfigRow(const ViewEnvironment& environment, Published<std::optional<IslandFacet>>& facet,
                     QWidget* parent)
    : QWidget(parent),
      m_environment(environment),
      m_facet(facet),
      m_arrival(environment.scheduler, 1.0, [this] { arrivalFrame(); })
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height depends on the width, so layouts ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // One ring animation per facet is made up front, so m_rings.at in paintTab always finds one,
    // even for hidden tabs.
    for (IslandFacet each : allIslandFacets)
        m_rings[each] = std::make_unique<Animated<double>>(environment.scheduler, 0.0, this);

    SettingsModel& settings = environment.settings;
    auto tabsChanged = [this](bool) { rebuildTabs(); };
    // subscribeLater, since the constructor builds the tabs itself just below.
    m_clipboardEnabled = settings.clipboardEnabled.subscribeLater(tabsChanged);
    m_fileTrayEnabled = settings.fileTrayEnabled.subscribeLater(tabsChanged);
    m_quickNoteEnabled = settings.quickNoteEnabled.subscribeLater(tabsChanged);
    m_metrics = environment.model.metrics.subscribeLater([this](const IslandMetrics&) { updateCaret(); });
    rebuildTabs();
    // The facet subscription comes last, once the tabs exist for the first card's caret.
    m_facetSubscription = facet.subscribe([this](const std::optional<IslandFacet>& value) { facetChanged(value); });
}

ConfigRow::~ConfigRow() = default;

double ConfigRow::caretOffset(int count, int index, double islandWidth)
{
    if (count <= 0)
        return 0;
    // For example, 4 tabs, index 0 and a 400-wide island with an inset of 26 give (0.125 − 0.5) ×
    // 374 = −140.25, left of centre.
    return ((index + 0.5) / count - 0.5) * (islandWidth - G::caretTravelInset);
}

QList<IslandFacet> ConfigRow::shownFacets() const
{
    const SettingsModel& settings = m_environment.settings;
    // System always comes first, then the others in a fixed order.
    QList<IslandFacet> shown{IslandFacet::system};
    if (settings.clipboardEnabled())
        shown.append(IslandFacet::clipboard);
    if (settings.fileTrayEnabled())
        shown.append(IslandFacet::files);
    if (settings.quickNoteEnabled())
        shown.append(IslandFacet::note);
    return shown;
}

QRect ConfigRow::tabRect(IslandFacet facet) const
{
    for (const auto& tab : m_tabs) {
        // Tabs already deleted are skipped, and then the rect stays empty.
        if (tab && tab->facet() == facet)
            return tab->geometry();
    }
    return {};
}

FacetCard* ConfigRow::card() const { return m_card; }

FacetView* ConfigRow::facetView() const { return m_card ? m_card->view() : nullptr; }

std::optional<IslandFacet> ConfigRow::cardFacet() const
{
    return m_card ? std::optional<IslandFacet>(m_card->facet()) : std::nullopt;
}

int ConfigRow::ghostCount() const { return int(findChildren<CardGhost*>(Qt::FindDirectChildrenOnly).size()); }

CardTransitionEffect* ConfigRow::cardTransition() const { return m_transition; }

double ConfigRow::tabRowHeight() const
{
    return G::verticalPadding + G::iconSide + G::iconTitleSpacing
        + FacetPainting::lineHeight(uiFont(G::titleSize, Weight::regular, this), this) + G::verticalPadding;
}

int ConfigRow::heightForWidth(int width) const
{
    // Subtracting 1e-6 before ceil stops float noise from adding a pixel. For example, 63.0000001
    // gives 63, not 64.
    const int row = int(std::ceil(tabRowHeight() - 1e-6));
    return row + (m_card ? m_card->heightForWidth(width) : 0);
}

int ConfigRow::defaultWidth() const
{
    // The island's width less its content padding, until the layout gives the row its own.
    return int(std::lround(m_environment.model.metrics().expandedSize.width())) - 40;
}

QSize ConfigRow::sizeHint() const
{
    // Before the layout has given the row a width, the island's width less its padding is used.
    const int width = this->width() > 0 ? this->width() : defaultWidth();
    return {width, heightForWidth(width)};
}

// The row may shrink to any width, but not below its hinted height.
QSize ConfigRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

// ---- Tabs ------------------------------------------------------------------------------------

void ConfigRow::rebuildTabs()
{
    const QList<IslandFacet> shown = shownFacets();
    for (const auto& tab : m_tabs) {
        if (tab) {
            tab->hide();
            // The old tabs are hidden at once and deleted on the event loop.
            tab->deleteLater();
        }
    }
    m_tabs.clear();
    for (IslandFacet facet : shown) {
        auto* tab = new FacetTab(facet, this);
        tab->onEnter = [this](IslandFacet entered) { selectTab(entered); };
        // New tabs sit below their siblings, such as the card and the ghosts, in stacking order.
        tab->lower();
        tab->show();
        m_tabs.append(tab);
    }
    placeChildren();
    updateCaret();
    update();
}

void ConfigRow::selectTab(IslandFacet facet)
{
    // The write notifies facetChanged, which takes the spring from Transaction::current() for the
    // card's arrival.
    withAnimation(G::selectionSpring, [&] { m_facet = facet; });
}

void ConfigRow::leaveEvent(QEvent*)
{
    // Hiding the card under the pointer makes Qt send the row a leave of its own, inside this one.
    if (m_leaving)
        return;
    const QScopedValueRollback leaving(m_leaving, true);
    // The card goes at once, with no transition of its own.
    withAnimation(Animation{}, [&] {
        m_facet = std::nullopt;
        // Leaving also collapses the expanded note and the expanded tray entry.
        m_environment.model.expandedNoteID = std::nullopt;
        m_environment.model.expandedShelfPath = std::nullopt;
    });
}

// ---- The card ----------------------------------------------------------------------------------

void ConfigRow::facetChanged(const std::optional<IslandFacet>& facet)
{
    // Rings follow every selection with its animation; the card only a different facet.
    for (auto& [each, ring] : m_rings)
        ring->set(facet == each ? 1.0 : 0.0);
    // Hovering the open card's tab again moves the rings but keeps the card.
    if (facet == cardFacet())
        return;
    replaceCard(facet, Transaction::current());
}

FacetView* ConfigRow::makeFacetView(IslandFacet facet)
{
    IslandModel& model = m_environment.model;
    Scheduler& scheduler = m_environment.scheduler;
    switch (facet) {
    case IslandFacet::system:
        return new SystemPopover(model.system(), scheduler, colorFromHex(QStringLiteral("#0A84FF")));
    case IslandFacet::clipboard:
        return new ClipboardPopover(model.clipboard(), scheduler);
    case IslandFacet::files:
        return new FilesPopover(model.shelf(), model.expandedShelfPath, scheduler, m_environment.pasteboard);
    case IslandFacet::note:
        return new NotePopover(model.note(), model.expandedNoteID, scheduler, colorFromHex(QStringLiteral("#FFD60A")));
    }
    return nullptr;
}

void ConfigRow::replaceCard(const std::optional<IslandFacet>& facet, const Animation& animation)
{
    // Either no animation or animations turned off everywhere makes the swap instant.
    const bool animated = isAnimated(animation) && !AnimationSwitch::animationsDisabled();
    if (m_card)
        leaveCard(animated ? animation : Animation{});
    if (facet) {
        auto* card = new FacetCard(*facet, makeFacetView(*facet), this);
        connect(card, &FacetCard::naturalHeightChanged, this, &ConfigRow::heightChanged);
        m_card = card;
        if (animated) {
            auto* transition = new CardTransitionEffect(card);
            transition->setStartScale(G::cardTransitionScale);
            // The card starts at the transition's start scale; m_arrival jumps to 0 and animates
            // to 1, and arrivalFrame applies each value.
            transition->setProgress(0);
            card->setGraphicsEffect(transition);
            m_transition = transition;
            m_arrival.jump(0.0);
            m_arrival.set(1.0, animation);
        }
        card->show();
    }
    placeChildren();
    updateCaret();
    heightChanged();
}

void ConfigRow::leaveCard(const Animation& animation)
{
    FacetCard* old = m_card;
    m_card = nullptr;
    m_transition = nullptr;
    if (isAnimated(animation)) {
        // The old card's picture is taken while it still shows; the ghost animates that picture,
        // not the card.
        const QPixmap picture = old->grab();
        const QPointF anchor(old->width() / 2.0, G::cardGap);
        auto* ghost = new CardGhost(picture, anchor, G::cardTransitionScale, m_environment.scheduler, animation, this);
        ghost->setGeometry(old->geometry());
        ghost->show();
        // The ghost sits under the old card, which is hidden just below, so the ghost takes its
        // place.
        ghost->stackUnder(old);
    }
    // Later: the event being handled may belong to something inside it.
    old->hide();
    old->deleteLater();
}

void ConfigRow::arrivalFrame()
{
    if (!m_transition)
        return;
    const double progress = m_arrival.value();
    // The anchor is taken anew each frame, so a width change during the arrival keeps it at the
    // card's centre.
    m_transition->setAnchor(QPointF(m_card ? m_card->width() / 2.0 : 0, G::cardGap));
    m_transition->setProgress(progress);
    if (m_arrival.isSettled() && m_card) {
        // At rest the card draws as itself again, without the effect's picture.
        m_card->setGraphicsEffect(nullptr);
        m_transition = nullptr;
    }
}

void ConfigRow::updateCaret()
{
    if (!m_card)
        return;
    const QList<IslandFacet> shown = shownFacets();
    // A facet whose tab is hidden still gets its card, the caret at the first tab.
    const int index = std::max(0, int(shown.indexOf(m_card->facet())));
    m_card->setCaretOffset(
        caretOffset(int(shown.size()), index, m_environment.model.metrics().expandedSize.width()));
}

void ConfigRow::heightChanged()
{
    placeChildren();
    updateGeometry();
    update();
}

// ---- Layout and drawing ------------------------------------------------------------------------

void ConfigRow::resizeEvent(QResizeEvent*) { placeChildren(); }

void ConfigRow::placeChildren()
{
    const double rowHeight = tabRowHeight();
    const int count = int(m_tabs.size());
    // The tabs share the padded width equally. For example, width 360, padding 12 and 3 tabs give
    // 112 each.
    const double tabWidth = count > 0 ? (width() - 2 * G::horizontalPadding) / count : 0;
    for (int i = 0; i < count; ++i) {
        if (m_tabs[i])
            m_tabs[i]->setGeometry(FacetPainting::snapped(
                QRectF(G::horizontalPadding + i * tabWidth, G::verticalPadding, tabWidth,
                       rowHeight - 2 * G::verticalPadding)));
    }
    if (m_card) {
        // The same rounding as heightForWidth, so the card starts just where the size hint
        // reserved the tab row.
        const int top = int(std::ceil(rowHeight - 1e-6));
        m_card->setGeometry(0, top, width(), m_card->heightForWidth(width()));
        if (m_transition)
            m_transition->setAnchor(QPointF(width() / 2.0, G::cardGap));
    }
}

void ConfigRow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row(0, 0, width(), tabRowHeight());
    painter.fillPath(continuousRoundedRect(row, G::plateRadius), white(0.05));
    // The aura's pulse behind the island asks for slivers at the row's corners fifteen times a
    // second; shaping the titles of tabs it does not reach would be most of the cost of it.
    const QRegion& dirty = event->region();
    for (const auto& tab : m_tabs) {
        // The 4-pixel margin catches dirty areas that touch only a ring, whose stroke reaches
        // outside the tab's rect.
        if (tab && dirty.intersects(tab->geometry().adjusted(-4, -4, 4, 4)))
            paintTab(painter, tab->facet(), QRectF(tab->geometry()));
    }
}

void ConfigRow::paintTab(QPainter& painter, IslandFacet facet, const QRectF& area) const
{
    const TabLook look = lookOf(facet);
    // The icon circle sits at the top of the tab area, centred horizontally.
    const QRectF icon(area.center().x() - G::iconSide / 2, area.top(), G::iconSide, G::iconSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.12));
    painter.drawEllipse(icon);
    SymbolRegistry::shared().paint(painter, icon, look.symbol, G::iconSymbolSize, Weight::regular, Qt::white);
    const double ring = m_rings.at(facet)->value();
    // A ring is drawn only while its animated value is above zero, using that value as its
    // opacity.
    if (ring > 0) {
        // Stroked on the circle's line, half of it outside the 32-point frame.
        ScopedOpacity opacity(painter, ring);
        painter.setPen(QPen(white(0.45), G::ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(icon);
    }
    const QFont titleFont = uiFont(G::titleSize, Weight::regular, this);
    // The title line sits under the icon, after the icon-to-title spacing.
    drawTextLine(painter,
                 QRectF(area.left(), icon.bottom() + G::iconTitleSpacing, area.width(),
                        FacetPainting::lineHeight(titleFont, this)),
                 QString::fromLatin1(look.title), titleFont, white(0.6), Qt::ElideRight, Qt::AlignCenter);
}
