/*
 * Builds the Appearance settings page from two cards. The first holds toggles and sliders bound
 * directly to the settings model, each slider showing the stored value through a Sanitize
 * function. The second is a row of AccentSwatch buttons, one per listed hex value. A click stores
 * that hex into settings.accentHex, and a subscription on that same value marks the matching
 * swatch selected. Margins and spacings subtract the swatch rings' overhang so that the discs, not
 * the widgets, line up with the card's padding.
 */
#include "settings/AppearancePage.h"

#include "core/Sanitize.h"
#include "model/SettingsModel.h"
#include "settings/AccentSwatch.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsRows.h"
#include "settings/TextBlock.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

AppearancePage::AppearancePage(const SettingsPageContext& context, QWidget* parent) : SettingsPage(parent)
{
    SettingsTheme& theme = context.theme;
    // The scheduler is handed to the slider rows, which use it as they work.
    Scheduler& scheduler = context.scheduler();
    SettingsModel& settings = context.settings();

    addHeader(SettingsRows::sectionHeader(theme, QStringLiteral("Motion & glow")));
    auto* motion = new SettingsCard(theme);
    motion->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("showAura"),
                                                       QStringLiteral("Show status glow"),
                                                       QStringLiteral("Colored aura behind the notch for live events"),
                                                       settings.showAura));
    motion->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("showShadow"),
                                                       QStringLiteral("Show shadow"),
                                                       QStringLiteral("Drop shadow under the island"), settings.showShadow));
    // The slider shows the stored value through Sanitize, so a hand-edited response outside what
    // the island accepts shows as the default in force. It runs from 0.15 to 0.8 in steps of 0.01.
    motion->addRowAfterDivider(SettingsRows::sliderRow(
        theme, scheduler, QStringLiteral("springResponse"), QStringLiteral("Spring response"), settings.springResponse,
        [](double stored) { return Sanitize::springResponse(stored, SettingsDefaults::springResponse); },
        StepRange(0.15, 0.8, 0.01), 2, QString()));
    // Damping runs from 0.5 to 1.0 in steps of 0.01, with the stored value sanitised the same way.
    motion->addRowAfterDivider(SettingsRows::sliderRow(
        theme, scheduler, QStringLiteral("springDamping"), QStringLiteral("Spring damping"), settings.springDamping,
        [](double stored) { return Sanitize::dampingFraction(stored, SettingsDefaults::springDamping); },
        StepRange(0.5, 1.0, 0.01), 2, QString()));
    addCard(motion);

    addHeader(SettingsRows::sectionHeader(theme, QStringLiteral("Accent color")));
    addCard(makeAccentCard(context));
}

const QStringList& AppearancePage::swatchHexes()
{
    // The list is built once, and its order is the order on screen.
    static const QStringList hexes{QStringLiteral("#5E9EFF"), QStringLiteral("#0A84FF"), QStringLiteral("#30D158"),
                                   QStringLiteral("#BF5AF2"), QStringLiteral("#FF9F0A"), QStringLiteral("#FF375F"),
                                   QStringLiteral("#64D2FF")};
    return hexes;
}

QWidget* AppearancePage::makeAccentCard(const SettingsPageContext& context)
{
    SettingsTheme& theme = context.theme;
    SettingsModel& settings = context.settings();
    auto* content = new QWidget;
    // The swatches are laid out with their rings (4 pixels beyond each disc), so the discs sit
    // at the card's insets and 13 pixels apart.
    const double ringOverhang = (SettingsMetrics::swatchRingDiameter - SettingsMetrics::swatchDiameter) / 2;
    const Insets& padding = SettingsMetrics::accentPadding;
    auto* column = new QVBoxLayout(content);
    // Only the leading and top margins give back the overhang; the trailing side ends in a stretch
    // and the bottom in the caption, so neither needs it.
    column->setContentsMargins(static_cast<int>(padding.leading - ringOverhang),
                               static_cast<int>(padding.top - ringOverhang), static_cast<int>(padding.trailing),
                               static_cast<int>(padding.bottom));
    column->setSpacing(0);

    auto* swatches = new QHBoxLayout;
    // Between two discs lie the layout spacing plus two overhangs, so the disc gap comes out as
    // swatchSpacing.
    swatches->setSpacing(static_cast<int>(SettingsMetrics::swatchSpacing - 2 * ringOverhang));
    for (const QString& hex : swatchHexes()) {
        auto* swatch = new AccentSwatch(theme, hex);
        // The hex as object name lets each swatch be found by its colour.
        swatch->setObjectName(hex);
        // Stored exactly as listed.
        connect(swatch, &AccentSwatch::clicked, swatch, [&settings, hex] { settings.accentHex = hex; });
        swatches->addWidget(swatch);
        m_swatches << swatch;
    }
    // The stretch packs the swatches at the leading edge instead of spreading them over the card.
    swatches->addStretch(1);
    column->addLayout(swatches);
    // The swatch row already ends with the ring's overhang below each disc, so it is taken off the
    // gap.
    column->addSpacing(static_cast<int>(SettingsMetrics::accentSpacing - ringOverhang));

    auto* caption = new TextBlock(theme, SettingsMetrics::subtitleSize, Fonts::Weight::regular, TextColor::sub(),
                                  QStringLiteral("Used for highlights, sliders, and the status glow."));
    caption->setWrapping(true);
    // The caption is indented by the overhang so its text starts at the discs' edge.
    caption->setContentsMargins(static_cast<int>(ringOverhang), 0, 0, 0);
    column->addWidget(caption);

    // Selected is the swatch equal to the stored text, ignoring case only.
    settings.accentHex.subscribe(content, [this](const QString& stored) {
        for (AccentSwatch* swatch : m_swatches)
            swatch->setSelected(swatch->hex().toLower() == stored.toLower());
    });

    auto* card = new SettingsCard(theme);
    card->addRow(content);
    return card;
}
