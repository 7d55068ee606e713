/*
 * Builds the File Tray settings page from three cards: the on/off switch and the maximum item
 * count, the handling toggles under their header, and a row giving the tray's current contents.
 * Toggle and slider rows are bound to fields of the settings model. The contents row subscribes to
 * the shelf's item list, so its count and the Clear button's enabled state follow each change. The
 * two buttons work through the shared context: one passes the shelf's tray path to the revealer,
 * the other empties the shelf and shows a toast.
 */
#include "settings/FileTrayPage.h"

#include "controllers/ShelfController.h"
#include "core/Sanitize.h"
#include "model/IslandModel.h"
#include "model/SettingsModel.h"
#include "platform/FileRevealer.h"
#include "settings/PlainButton.h"
#include "settings/RowLabels.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsRows.h"
#include "settings/TextBlock.h"

#include <QHBoxLayout>

FileTrayPage::FileTrayPage(const SettingsPageContext& context, QWidget* parent)
    : SettingsPage(parent), m_context(context)
{
    SettingsTheme& theme = context.theme;
    Scheduler& scheduler = context.scheduler();
    SettingsModel& settings = context.settings();

    auto* tray = new SettingsCard(theme);
    tray->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("fileTrayEnabled"),
                                                     QStringLiteral("Enable File Tray"),
                                                     QStringLiteral("Stage files in the island to drag elsewhere"),
                                                     settings.fileTrayEnabled));
    // Taken when let go: a maximum the knob or the keys only passed through sends no files to the Trash.
    tray->addRowAfterDivider(SettingsRows::intSliderRow(
        theme, scheduler, QStringLiteral("fileTrayMaxItems"), QStringLiteral("Maximum items"),
        settings.fileTrayMaxItems, [](qint64 stored) { return Sanitize::count(stored, 1); }, StepRange(3, 40, 1),
        SliderRow::Commit::onRelease));
    addCard(tray);

    addHeader(SettingsRows::sectionHeader(theme, QStringLiteral("Handling")));
    auto* handling = new SettingsCard(theme);
    handling->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("fileTrayRemoveAfterDrop"),
                                                         QStringLiteral("Remove after dropping"),
                                                         QStringLiteral("Take a file out of the tray once you drag it away"),
                                                         settings.fileTrayRemoveAfterDrop));
    handling->addRowAfterDivider(SettingsRows::toggleRow(theme, QStringLiteral("fileTrayPersist"),
                                                         QStringLiteral("Keep files after restart"),
                                                         QStringLiteral("Persist the tray between sessions"),
                                                         settings.fileTrayPersist));
    addCard(handling);

    auto* contents = new SettingsCard(theme);
    // The contents row is the only row in its card and is added with plain `addRow`.
    contents->addRow(makeContentsRow());
    addCard(contents);
}

QWidget* FileTrayPage::makeContentsRow()
{
    SettingsTheme& theme = m_context.theme;
    auto* row = new QWidget;
    QHBoxLayout* layout = SettingsRows::rowLayout(row, SettingsMetrics::toggleRowPadding);
    // The subtitle starts empty and is filled in by the subscription set up below.
    m_count = new RowLabels(theme, QStringLiteral("Current contents"), QString());
    layout->addWidget(m_count, 1);
    m_show = new PlainButton(theme, QStringLiteral("Show in File Manager"));
    // The object names let the two buttons be found by name, for example with `findChild`.
    m_show->setObjectName(QStringLiteral("showTrayFolder"));
    m_clear = new PlainButton(theme, QStringLiteral("Clear"), PlainButton::Kind::destructive);
    m_clear->setObjectName(QStringLiteral("clearTray"));
    layout->addWidget(m_show, 0, Qt::AlignVCenter);
    layout->addWidget(m_clear, 0, Qt::AlignVCenter);
    connect(m_show, &PlainButton::clicked, this, &FileTrayPage::revealTrayFolder);
    connect(m_clear, &PlainButton::clicked, this, &FileTrayPage::clearFileTray);

    // Each new item list rewrites the count and enables Clear only when the list is not empty: 3
    // items read "3 in the tray", and 0 items disable Clear. The row widget is passed as the
    // subscription's owner.
    m_context.environment.model.shelf().items.subscribe(row, [this](const QList<ShelfItem>& items) {
        m_count->subtitle().setText(QString::number(items.size()) + QStringLiteral(" in the tray"));
        m_clear->setEnabled(!items.isEmpty());
    });
    return row;
}

void FileTrayPage::revealTrayFolder()
{
    // The revealer receives the shelf's tray path as the shelf reports it at the moment of the
    // click.
    m_context.environment.revealer.reveal(m_context.environment.model.shelf().trayPath());
}

void FileTrayPage::clearFileTray()
{
    // Nothing on the page is updated here; the count changes only when the shelf's item list does.
    m_context.environment.model.shelf().clearAll();
    // Said also when an entry could not be deleted: it stays, and in the count.
    m_context.showToast(QStringLiteral("File Tray cleared"));
}
