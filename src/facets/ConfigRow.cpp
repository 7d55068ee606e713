#include "facets/ConfigRow.h"

#include "app/IslandModel.h"
#include "app/SettingsModel.h"
#include "app/ViewHelpers.h"
#include "core/Animation.h"
#include "island/Fonts.h"
#include "island/RoundedShapes.h"
#include "island/SymbolRegistry.h"
#include "island/TextDrawing.h"
#include "island/TextMetrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr double rowPaddingVertical = 8;
constexpr double rowPaddingHorizontal = 4;
constexpr double iconSide = 32;
constexpr double iconTitleGap = 5;
constexpr double titleSize = 10;
constexpr double cardGap = 9;
constexpr double cardHeight = 140;
constexpr double plateRadius = 16;
const Spring selectSpring{0.36, 0.78, 0};

double titleHeight() { return std::ceil(TextMetrics(Fonts::ui(titleSize)).height()); }

SymbolName symbolOf(IslandFacet facet)
{
    switch (facet) {
    case IslandFacet::system:
        return "cpu"_symbol;
    case IslandFacet::clipboard:
        return "doc.on.clipboard"_symbol;
    case IslandFacet::files:
        return "tray.full"_symbol;
    case IslandFacet::note:
        break;
    }
    return "note.text"_symbol;
}

QString titleOf(IslandFacet facet)
{
    switch (facet) {
    case IslandFacet::system:
        return QStringLiteral("System");
    case IslandFacet::clipboard:
        return QStringLiteral("Clipboard");
    case IslandFacet::files:
        return QStringLiteral("Files");
    case IslandFacet::note:
        break;
    }
    return QStringLiteral("Note");
}
} // namespace

ConfigRow::ConfigRow(const ViewEnvironment& environment, Published<std::optional<IslandFacet>>& facet, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_facet(facet), m_laidOutFor(facet())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_facetChanges = m_facet.subscribeLater([this](const std::optional<IslandFacet>& open) {
        if (open.has_value() != m_laidOutFor.has_value())
            updateGeometry();
        m_laidOutFor = open;
        update();
    });
    connect(&m_environment.settings, &ObservableObject::changed, this, qOverload<>(&QWidget::update));
}

ConfigRow::~ConfigRow() = default;

double ConfigRow::tabRowHeight()
{
    return rowPaddingVertical + iconSide + iconTitleGap + titleHeight() + rowPaddingVertical;
}

int ConfigRow::rowHeight() const
{
    const double card = m_facet().has_value() ? cardGap + cardHeight : 0;
    return static_cast<int>(std::ceil(tabRowHeight() + card));
}

QSize ConfigRow::sizeHint() const { return QSize(440, rowHeight()); }

int ConfigRow::heightForWidth(int) const { return rowHeight(); }

QList<IslandFacet> ConfigRow::shownFacets() const
{
    const SettingsModel& settings = m_environment.settings;
    QList<IslandFacet> facets{IslandFacet::system};
    if (settings.clipboardEnabled())
        facets << IslandFacet::clipboard;
    if (settings.fileTrayEnabled())
        facets << IslandFacet::files;
    if (settings.quickNoteEnabled())
        facets << IslandFacet::note;
    return facets;
}

QList<QRectF> ConfigRow::tabRects() const
{
    const QList<IslandFacet> facets = shownFacets();
    const double inner = width() - 2 * rowPaddingHorizontal;
    const double share = inner / facets.size();
    QList<QRectF> rects;
    for (qsizetype i = 0; i < facets.size(); ++i)
        rects << QRectF(rowPaddingHorizontal + i * share, rowPaddingVertical, share,
                        tabRowHeight() - 2 * rowPaddingVertical);
    return rects;
}

void ConfigRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(0, 0, width(), tabRowHeight()), plateRadius), white(0.05));
    const QList<IslandFacet> facets = shownFacets();
    const QList<QRectF> tabs = tabRects();
    const QFont titleFont = Fonts::ui(titleSize, Fonts::Weight::regular, this);
    for (qsizetype i = 0; i < facets.size(); ++i) {
        const QRectF icon(tabs[i].center().x() - iconSide / 2, tabs[i].top(), iconSide, iconSide);
        QPainterPath circle;
        circle.addEllipse(icon);
        painter.fillPath(circle, white(0.12));
        if (m_facet() == facets[i])
            painter.strokePath(circle, QPen(white(0.45), 2));
        SymbolRegistry::shared().paint(painter, icon, symbolOf(facets[i]), 15, Fonts::Weight::regular, Qt::white);
        drawTextLine(painter, QRectF(tabs[i].left(), icon.bottom() + iconTitleGap, tabs[i].width(), titleHeight()),
                     titleOf(facets[i]), titleFont, white(0.6), Qt::ElideRight, Qt::AlignCenter);
    }
    if (const std::optional<IslandFacet> open = m_facet()) {
        const QRectF card(0, tabRowHeight() + cardGap, width(), cardHeight);
        const QPainterPath shape = continuousRoundedRect(card, plateRadius);
        painter.fillPath(shape, Qt::black);
        painter.strokePath(shape, QPen(white(0.1), 0.75));
        drawTextLine(painter, card.adjusted(15, 14, -15, -14), titleOf(*open),
                     Fonts::ui(13, Fonts::Weight::semibold, this), white(0.6), Qt::ElideRight,
                     Qt::AlignLeft | Qt::AlignTop);
    }
}

void ConfigRow::mouseMoveEvent(QMouseEvent* event)
{
    const QList<IslandFacet> facets = shownFacets();
    const QList<QRectF> tabs = tabRects();
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (tabs[i].contains(event->position()) && m_facet() != facets[i]) {
            withAnimation(selectSpring, [&] { m_facet = facets[i]; });
            break;
        }
    }
    QWidget::mouseMoveEvent(event);
}

void ConfigRow::leaveEvent(QEvent* event)
{
    m_facet = std::nullopt;
    m_environment.model.expandedNoteID = std::nullopt;
    m_environment.model.expandedShelfPath = std::nullopt;
    QWidget::leaveEvent(event);
}
