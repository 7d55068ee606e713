/*
 * Builds the Behavior settings page from two cards of rows, each bound directly to one value of
 * the settings model. Every timing slider shows its stored value through Sanitize::duration with
 * that setting's default as fallback, built by the delay helper. The section headers and cards are
 * added in the order they appear on the page.
 */
#include "settings/BehaviorPage.h"

#include "core/Sanitize.h"
#include "model/SettingsModel.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsRows.h"

BehaviorPage::BehaviorPage(const SettingsPageContext& context, QWidget* parent) : SettingsPage(parent)
{
    SettingsTheme& theme = context.theme;
    Scheduler& scheduler = context.scheduler();
    SettingsModel& settings = context.settings();
    // The unit suffix shared by every timing slider on this page.
    const QString seconds = QStringLiteral(" s");
    // The island's delays, as it reads them: a hand-edited value shows as the one in force.
    auto delay = [](double fallback) {
        return [fallback](double stored) { return Sanitize::duration(stored, fallback); };
    };

    addHeader(SettingsRows::sectionHeader(theme, QStringLiteral("Hover & expand")));
    auto* hover = new SettingsCard(theme);
    hover->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("expandOnHover"),
                                                      QStringLiteral("Expand on hover"),
                                                      QStringLiteral("Open the panel when the pointer reaches the notch"),
                                                      settings.expandOnHover));
    // The hover delay runs from 0 to 0.6 seconds in steps of 0.01, so zero opens the panel at
    // once.
    hover->addRowAfterDivider(SettingsRows::sliderRow(
        theme, scheduler, QStringLiteral("hoverDelay"), QStringLiteral("Hover delay"), settings.hoverDelay,
        delay(SettingsDefaults::hoverDelay), StepRange(0, 0.6, 0.01), 2, seconds));
    // Auto-collapse runs from 0 to 1.5 seconds in steps of 0.05.
    hover->addRowAfterDivider(SettingsRows::sliderRow(
        theme, scheduler, QStringLiteral("autoCollapse"), QStringLiteral("Auto-collapse delay"), settings.autoCollapse,
        delay(SettingsDefaults::autoCollapse), StepRange(0, 1.5, 0.05), 2, seconds));
    addCard(hover);

    addHeader(SettingsRows::sectionHeader(theme, QStringLiteral("Peek")));
    auto* peek = new SettingsCard(theme);
    // Peek duration runs from 1 to 6 seconds in steps of 0.1, shown with one decimal.
    peek->addRowAfterDivider(SettingsRows::sliderRow(
        theme, scheduler, QStringLiteral("peekDuration"), QStringLiteral("Peek duration"), settings.peekDuration,
        delay(SettingsDefaults::peekDuration), StepRange(1, 6, 0.1), 1, seconds));
    peek->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("showSongPeek"),
                                                     QStringLiteral("Peek on song change"),
                                                     QStringLiteral("Briefly reveal the new track"), settings.showSongPeek));
    peek->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("showChargingPeek"),
                                                     QStringLiteral("Peek on charging"),
                                                     QStringLiteral("Show battery status when power connects"),
                                                     settings.showChargingPeek));
    addCard(peek);
}
