/*
 * Builds the Quick Note page from three cards: the feature switch with its shortcut, then editing
 * options under "Editing", then storage options under "Storage". Most rows come from the
 * `SettingsRows` helpers, each tied by its key to a field of the settings model. The shortcut row
 * and the format row are built here. The shortcut row mirrors the shared recorder: its recording
 * state drives the pill and the button title, and the button toggles recording. The model's hotkey
 * text is pushed into the pill through a subscription.
 */
#include "settings/QuickNotePage.h"

#include "controllers/NoteSettings.h"
#include "core/Sanitize.h"
#include "model/SettingsModel.h"
#include "settings/PlainButton.h"
#include "settings/RowLabels.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsRows.h"
#include "settings/ShortcutPill.h"
#include "settings/ShortcutRecorder.h"
#include "settings/TextBlock.h"

#include <QHBoxLayout>

QuickNotePage::QuickNotePage(const SettingsPageContext& context, ShortcutRecorder& recorder, QWidget* parent)
    : SettingsPage(parent), m_context(context), m_recorder(recorder)
{
    SettingsTheme& theme = context.theme;
    Scheduler& scheduler = context.scheduler();
    SettingsModel& settings = context.settings();

    auto* note = new SettingsCard(theme);
    note->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("quickNoteEnabled"),
                                                     QStringLiteral("Enable Quick Note"),
                                                     QStringLiteral("Jot a note straight from the island"),
                                                     settings.quickNoteEnabled));
    // `makeShortcutRow` reads `m_context` and `m_recorder`, both set in the initialiser list. It
    // also fills `m_pill` and `m_record`, which the accessors dereference without a check.
    note->addRowAfterDivider(makeShortcutRow());
    addCard(note);

    addHeader(SettingsRows::sectionHeader(theme, QStringLiteral("Editing")));
    auto* editing = new SettingsCard(theme);
    editing->addRowAfterDivider(makeFormatRow());
    editing->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("quickNoteTimestamp"),
                                                        QStringLiteral("Prepend timestamp"),
                                                        QStringLiteral("Stamp the date & time on each new note"),
                                                        settings.quickNoteTimestamp));
    // Before display, the stored delay passes through `Sanitize::duration`, with the note default
    // as its fallback. The slider runs from 0.5 to 5.0 in steps of 0.5, which gives ten positions,
    // and shows the unit " s".
    editing->addRowAfterDivider(SettingsRows::sliderRow(
        theme, scheduler, QStringLiteral("quickNoteAutosave"), QStringLiteral("Auto-save delay"),
        settings.quickNoteAutosave,
        [](double stored) { return Sanitize::duration(stored, NoteSettings::kDefaultAutosaveDelay); },
        StepRange(0.5, 5.0, 0.5), 1, QStringLiteral(" s")));
    addCard(editing);

    addHeader(SettingsRows::sectionHeader(theme, QStringLiteral("Storage")));
    auto* storage = new SettingsCard(theme);
    // The first list gives the shown choices (value, then label). The second list maps stored
    // values onto a shown choice, so a stored "onmymac" or "notes" selects the "icloud" entry.
    storage->addRowAfterDivider(SettingsRows::pickerRow(
        theme, QStringLiteral("quickNoteSaveLocation"), QStringLiteral("Save location"),
        QStringLiteral("Where notes are written"), settings.quickNoteSaveLocation,
        // Here the cloud drive's folder does not exist, so "icloud" and "onmymac" both write into
        // Documents: one choice, shown for either. The Notes application has no counterpart
        // here, so what a stored "notes" sends it lands in Documents too.
        {{QStringLiteral("icloud"), QStringLiteral("Nimbrel Notes in Documents")}},
        {{QStringLiteral("onmymac"), QStringLiteral("icloud")}, {QStringLiteral("notes"), QStringLiteral("icloud")}}));
    storage->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("quickNoteReopenLast"),
                                                        QStringLiteral("Reopen last note on launch"),
                                                        QStringLiteral("Pick up where you left off"),
                                                        settings.quickNoteReopenLast));
    addCard(storage);
}

QWidget* QuickNotePage::makeShortcutRow()
{
    SettingsTheme& theme = m_context.theme;
    auto* row = new QWidget;
    QHBoxLayout* layout = SettingsRows::rowLayout(row, SettingsMetrics::toggleRowPadding);
    layout->addWidget(new RowLabels(theme, QStringLiteral("Activation shortcut"),
                                    QStringLiteral("Open a new note from anywhere")),
                      1);
    m_pill = new ShortcutPill(theme);
    layout->addWidget(m_pill, 0, Qt::AlignVCenter);
    // The title starts empty; `showRecording` just below sets it before the row can be seen.
    m_record = new PlainButton(theme, QString());
    m_record->setObjectName(QStringLiteral("recordShortcut"));
    layout->addWidget(m_record, 0, Qt::AlignVCenter);

    // A single lambda sets both the pill and the button title, so the two always show the same
    // recording state.
    auto showRecording = [this](bool recording) {
        m_pill->setRecording(recording);
        m_record->setTitle(recording ? QStringLiteral("Cancel") : QStringLiteral("Change\u2026"));
    };
    // It is applied once now because `recordingChanged` only reports later changes; a recording
    // already running when the page is built shows correctly.
    showRecording(m_recorder.isRecording());
    // With `this` as the context object, the connection ends when the page is destroyed, even
    // though the recorder lives on.
    connect(&m_recorder, &ShortcutRecorder::recordingChanged, this, showRecording);
    connect(m_record, &PlainButton::clicked, &m_recorder, &ShortcutRecorder::toggleRecording);
    // Each hotkey text the model holds is handed to the pill unchanged; the pill is passed as the
    // subscription's context.
    m_context.settings().quickNoteHotkey.subscribe(m_pill, [this](const QString& text) { m_pill->showShortcut(text); });
    return row;
}

QWidget* QuickNotePage::makeFormatRow()
{
    SettingsTheme& theme = m_context.theme;
    auto* row = new QWidget;
    QHBoxLayout* layout = SettingsRows::rowLayout(row, SettingsMetrics::toggleRowPadding);
    // The format row has a title but no subtitle, so a single `TextBlock` stands in for
    // `RowLabels`. Its stretch of 1 pushes the chips to the trailing edge.
    layout->addWidget(new TextBlock(theme, SettingsMetrics::titleSize, Fonts::Weight::regular, TextColor::text(),
                                    QStringLiteral("Format")),
                      1, Qt::AlignVCenter);
    // Two chips, "plain" and "markdown", bound to `quickNoteFormat` under its key; the labels are
    // display text only.
    layout->addWidget(SettingsRows::segmentedChips(theme, QStringLiteral("quickNoteFormat"),
                                                   m_context.settings().quickNoteFormat,
                                                   {{QStringLiteral("plain"), QStringLiteral("Plain text")},
                                                    {QStringLiteral("markdown"), QStringLiteral("Markdown")}}),
                      0, Qt::AlignVCenter);
    return row;
}
