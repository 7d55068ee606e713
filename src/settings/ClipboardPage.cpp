/*
 * Builds the Clipboard settings page: a history card of rows bound to the settings model, then a
 * privacy card ending in a row that combines a live count of stored items, a Clear now button and
 * the clear-on-quit switch. The count and the button's enabled state follow the island model's
 * clipboard items through a subscription. Clearing replaces those items with an empty list and
 * shows a toast through the page context.
 */
#include "settings/ClipboardPage.h"

#include "controllers/ClipboardController.h"
#include "core/Sanitize.h"
#include "model/IslandModel.h"
#include "model/SettingsModel.h"
#include "settings/PlainButton.h"
#include "settings/RowLabels.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsRows.h"
#include "settings/SwitchToggle.h"
#include "settings/TextBlock.h"

#include <QHBoxLayout>

ClipboardPage::ClipboardPage(const SettingsPageContext& context, QWidget* parent)
    : SettingsPage(parent), m_context(context)
{
    SettingsTheme& theme = context.theme;
    Scheduler& scheduler = context.scheduler();
    SettingsModel& settings = context.settings();

    // The history card comes first and has no section header above it.
    auto* history = new SettingsCard(theme);
    history->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("clipboardEnabled"),
                                                        QStringLiteral("Clipboard manager"),
                                                        QStringLiteral("Keep a history of what you copy"),
                                                        settings.clipboardEnabled));
    // Taken when let go: a size the knob or the keys only passed through drops no entries.
    history->addRowAfterDivider(SettingsRows::intSliderRow(
        theme, scheduler, QStringLiteral("clipboardHistorySize"), QStringLiteral("History size"),
        settings.clipboardHistorySize, [](qint64 stored) { return Sanitize::count(stored, 1); }, StepRange(4, 30, 1),
        SliderRow::Commit::onRelease));
    // The interval falls back to the clipboard controller's own default and runs from 0.4 to 2.0
    // seconds in steps of 0.1.
    history->addRowAfterDivider(SettingsRows::sliderRow(
        theme, scheduler, QStringLiteral("clipboardPollInterval"), QStringLiteral("Poll interval"),
        settings.clipboardPollInterval,
        [](double stored) { return Sanitize::timerInterval(stored, ClipboardController::kDefaultPollInterval); },
        StepRange(0.4, 2.0, 0.1), 1, QStringLiteral(" s")));
    addCard(history);

    addHeader(SettingsRows::sectionHeader(theme, QStringLiteral("Privacy")));
    auto* privacy = new SettingsCard(theme);
    privacy->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("clipboardIgnoreSensitive"),
                                                        QStringLiteral("Ignore sensitive content"),
                                                        QStringLiteral("Skip passwords and items marked confidential"),
                                                        settings.clipboardIgnoreSensitive));
    privacy->addRowAfterDivider(makeClearRow());
    addCard(privacy);
}

QWidget* ClipboardPage::makeClearRow()
{
    SettingsTheme& theme = m_context.theme;
    auto* row = new QWidget;
    QHBoxLayout* layout = SettingsRows::rowLayout(row, SettingsMetrics::toggleRowPadding);
    // The subtitle starts empty and is filled by the subscription below.
    m_count = new RowLabels(theme, QStringLiteral("Clear history on quit"), QString());
    layout->addWidget(m_count, 1);
    // The object name lets the button be found apart from the row's other controls.
    m_clear = new PlainButton(theme, QStringLiteral("Clear now"), PlainButton::Kind::destructive);
    m_clear->setObjectName(QStringLiteral("clearClipboard"));
    layout->addWidget(m_clear, 0, Qt::AlignVCenter);
    // The switch is bound to clipboardClearOnQuit, while the row's title is its label.
    layout->addWidget(SettingsRows::switchToggle(theme, QStringLiteral("clipboardClearOnQuit"),
                                                 m_context.settings().clipboardClearOnQuit),
                      0, Qt::AlignVCenter);
    connect(m_clear, &PlainButton::clicked, this, &ClipboardPage::clearHistory);

    // The row is the subscription's context, so updates stop with it. For example three items read
    // 3 stored now with the button enabled; none disables the button.
    m_context.environment.model.clipboard().items.subscribe(row, [this](const QList<ClipItem>& items) {
        m_count->subtitle().setText(QString::number(items.size()) + QStringLiteral(" stored now"));
        m_clear->setEnabled(!items.isEmpty());
    });
    return row;
}

void ClipboardPage::clearHistory()
{
    // The empty list goes to the same items value the clear row subscribes to.
    m_context.environment.model.clipboard().items = QList<ClipItem>{};
    m_context.showToast(QStringLiteral("Clipboard history cleared"));
}
