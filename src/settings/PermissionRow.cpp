/*
 * Builds the row for one system permission and the reset row of the General page.
 * `permissionBadge` maps a permission state to a label and a colour. `PermissionRow` places a
 * symbol tile, the titles and a badge above a line of buttons that ask `SettingsPermissions` to
 * request access, open the matching privacy pane or check again. The tile's tint and the badge's
 * colour are read from the current state, and `follow` re-reads that state on every `changed`
 * signal. `ResetRow` is a button the width of its row, with a red title and a chevron, and it
 * paints only its pressed fill and its focus ring.
 */
#include "settings/PermissionRow.h"

#include "paint/RoundedShapes.h"
#include "paint/SymbolRegistry.h"
#include "settings/PlainButton.h"
#include "settings/RowLabels.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsPermissions.h"
#include "settings/SettingsTheme.h"
#include "settings/SymbolTile.h"
#include "settings/SymbolView.h"
#include "settings/TextBlock.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Holds the fixed content of a permission row: the tile's symbol, the two labels and the anchor
// passed to `openPrivacyPane`.
struct PermissionTexts {
    SymbolName symbol;
    QString title;
    QString subtitle;
    QString anchor;
};

PermissionTexts textsOf(PermissionRow::Permission permission)
{
    // Any permission other than accessibility gets the automation texts.
    if (permission == PermissionRow::Permission::accessibility)
        return {"figure.stand"_symbol, QStringLiteral("Accessibility access"),
                QStringLiteral("Media keys, the volume & brightness HUD, and the Quick Note hotkey"),
                QStringLiteral("Privacy_Accessibility")};
    return {"wand.and.stars"_symbol, QStringLiteral("Automation"),
            QStringLiteral("Read & control Music and Spotify, and toggle Dark Mode"),
            QStringLiteral("Privacy_Automation")};
}

} // namespace

PermissionBadge permissionBadge(PermissionState state, const SettingsTheme& theme)
{
    const QHPalette& colors = theme.palette();
    switch (state) {
    case PermissionState::granted:
        return {QStringLiteral("Granted"), colors.green};
    case PermissionState::denied:
        return {QStringLiteral("Not granted"), colors.red};
    case PermissionState::notDetermined:
        return {QStringLiteral("When prompted"), colors.orange};
    case PermissionState::unknown:
        // `unknown` breaks out to the grey "When needed" badge returned after the switch, which
        // also covers any value outside the enumeration.
        break;
    }
    return {QStringLiteral("When needed"), colors.sub};
}

PermissionRow::PermissionRow(SettingsTheme& theme, SettingsPermissions& permissions, Permission permission,
                             QWidget* parent)
    : QWidget(parent), m_theme(theme), m_permissions(permissions), m_permission(permission)
{
    const PermissionTexts texts = textsOf(permission);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget;
    QHBoxLayout* line = SettingsRows::rowLayout(top, SettingsMetrics::permissionPadding);
    line->setSpacing(static_cast<int>(SettingsMetrics::permissionSpacing));
    // The tile gets a function rather than a colour, so the tint is computed from the state at the
    // time it is called.
    auto tint = [this] { return permissionBadge(state(), m_theme).tint; };
    m_tile = new SymbolTile(theme, texts.symbol,
                            {SettingsMetrics::permissionTile, SettingsMetrics::permissionTileRadius, false,
                             SettingsMetrics::permissionTileFill, SettingsMetrics::permissionSymbolSize,
                             Fonts::Weight::regular},
                            tint);
    line->addWidget(m_tile, 0, Qt::AlignVCenter);
    line->addWidget(new RowLabels(theme, texts.title, texts.subtitle), 1);
    // The badge's colour is computed from the theme passed in and the current state, so it changes
    // with either.
    m_badge = new TextBlock(theme, SettingsMetrics::badgeSize, Fonts::Weight::semibold,
                            [this](const SettingsTheme& current) { return permissionBadge(state(), current).tint; });
    line->addWidget(m_badge, 0, Qt::AlignVCenter);
    column->addWidget(top);
    column->addWidget(new RowDivider(theme));

    auto* buttons = new QWidget;
    QHBoxLayout* row = SettingsRows::rowLayout(buttons, SettingsMetrics::permissionPadding);
    row->setSpacing(static_cast<int>(SettingsMetrics::buttonSpacing));
    m_request = new PlainButton(theme, QStringLiteral("Request Access"));
    m_openSettings = new PlainButton(theme, QStringLiteral("Open System Settings\u2026"));
    m_recheck = new PlainButton(theme, QStringLiteral("Re-check"));
    row->addWidget(m_request);
    row->addWidget(m_openSettings);
    row->addWidget(m_recheck);
    // The stretch keeps the buttons packed at the left.
    row->addStretch(1);
    column->addWidget(buttons);

    connect(m_request, &PlainButton::clicked, this, [this] {
        // The row does not change here; it updates only when `SettingsPermissions` emits
        // `changed`.
        if (m_permission == Permission::accessibility)
            m_permissions.requestAccessibility();
        else
            m_permissions.requestAutomation();
    });
    connect(m_openSettings, &PlainButton::clicked, this,
            [this, anchor = texts.anchor] { m_permissions.openPrivacyPane(anchor); });
    connect(m_recheck, &PlainButton::clicked, this, [this] { m_permissions.refresh(); });
    connect(&m_permissions, &SettingsPermissions::changed, this, &PermissionRow::follow);
    // This first call sets the badge text and the button's visibility before any signal arrives.
    follow();
}

PermissionState PermissionRow::state() const
{
    // Accessibility has only two outcomes here, so its badge is either green or red. Automation
    // reports its full state.
    if (m_permission == Permission::accessibility)
        return m_permissions.axGranted() ? PermissionState::granted : PermissionState::denied;
    return m_permissions.autoState();
}

QString PermissionRow::badgeText() const { return m_badge->text(); }

void PermissionRow::follow()
{
    const PermissionState current = state();
    m_badge->setText(permissionBadge(current, m_theme).label);
    // Request Access is offered for every state except granted, unknown included.
    m_request->setVisible(current != PermissionState::granted);
    // The tile and the badge repaint so their tints pick up the new state.
    m_tile->update();
    m_badge->update();
}

ResetRow::ResetRow(SettingsTheme& theme, QWidget* parent) : QAbstractButton(parent), m_theme(theme)
{
    setFocusPolicy(Qt::StrongFocus);
    // The button lays out its own children through a row layout.
    QHBoxLayout* row = SettingsRows::rowLayout(this, SettingsMetrics::permissionPadding);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(static_cast<int>(SettingsMetrics::labelSpacing));
    auto* title = new TextBlock(theme, SettingsMetrics::titleSize, Fonts::Weight::medium, TextColor::red(),
                                QStringLiteral("Reset All Settings\u2026"));
    auto* subtitle = new TextBlock(theme, SettingsMetrics::subtitleSize, Fonts::Weight::regular, TextColor::sub(),
                                   QStringLiteral("Restore every option and widget layout to defaults"));
    title->setWrapping(true);
    subtitle->setWrapping(true);
    labels->addWidget(title);
    labels->addWidget(subtitle);
    row->addLayout(labels, 1);
    // The chevron's box is square, with its side taken from the registry for that symbol size.
    const double chevron = SymbolRegistry::boxSide(SettingsMetrics::chevronSize);
    row->addWidget(new SymbolView(
                       theme, "chevron.right"_symbol, SettingsMetrics::chevronSize, Fonts::Weight::semibold,
                       [](const SettingsTheme& current) { return current.palette().faint; }, QSizeF(chevron, chevron)),
                   0, Qt::AlignVCenter);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

// The size comes from the layout, since the button draws no content of its own to measure.
QSize ResetRow::sizeHint() const { return layout()->sizeHint(); }

void ResetRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The row is its card's only row: what it paints keeps to the card's rounded corners.
    const QPainterPath card = continuousRoundedRect(rect(), SettingsMetrics::cardRadius);
    // Only the pressed fill and the focus ring are drawn; at rest the card behind shows through.
    if (isDown())
        painter.fillPath(card, m_theme.palette().field);
    if (m_focusRing.isShown(*this))
        FocusRing::paint(painter, card, m_theme.accent());
}

void ResetRow::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(*event);
    QAbstractButton::focusInEvent(event);
}

void ResetRow::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut();
    QAbstractButton::focusOutEvent(event);
}
