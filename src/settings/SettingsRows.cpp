/*
 * Builds the bound controls and rows the settings pages are made of. Each binding follows one
 * pattern. First the control subscribes to the Published setting, so stored changes update what it
 * shows. Then the control's user signal is connected to a lambda that writes back into the
 * setting. Those lambdas hold the setting by reference and use the control as the connection
 * context, so the setting must outlive every control bound to it.
 */
#include "settings/SettingsRows.h"

#include "settings/RowLabels.h"
#include "settings/SettingsMetrics.h"
#include "settings/SwitchToggle.h"
#include "settings/TextBlock.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include <cmath>

namespace SettingsRows {

TextBlock* sectionHeader(SettingsTheme& theme, const QString& title)
{
    // QString::toUpper follows the Unicode mapping alone, whatever the user's locale.
    auto* header = new TextBlock(theme, SettingsMetrics::headerSize, Fonts::Weight::semibold, TextColor::sub(),
                                 title.toUpper());
    header->setLetterSpacing(SettingsMetrics::headerTracking);
    header->setContentsMargins(static_cast<int>(SettingsMetrics::headerInset), 0,
                               static_cast<int>(SettingsMetrics::headerInset), 0);
    return header;
}

QHBoxLayout* rowLayout(QWidget* row, const Insets& padding)
{
    // The layout is installed on row when it is created, so callers only add widgets to it.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(padding.margins().toMargins());
    layout->setSpacing(static_cast<int>(SettingsMetrics::rowSpacing));
    return layout;
}

SwitchToggle* switchToggle(SettingsTheme& theme, const QString& name, Published<bool>& setting)
{
    auto* toggle = new SwitchToggle(theme);
    toggle->setObjectName(name);
    setting.subscribe(toggle, [toggle](bool on) {
        // The blocker silences every signal the switch emits while it follows the store, so
        // nothing listening to it mistakes the store's update for a change by the user.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(on);
    });
    // `clicked` comes only from the user (a click, Space), never from `setChecked`. A store that
    // corrects the value inside this write (a login item that could not be registered) is heard
    // above and moves the switch back before the click ends.
    QObject::connect(toggle, &SwitchToggle::clicked, toggle, [&setting](bool on) { setting = on; });
    return toggle;
}

QWidget* toggleRow(SettingsTheme& theme, const QString& name, const QString& title, const QString& subtitle,
                   Published<bool>& setting)
{
    auto* row = new QWidget;
    QHBoxLayout* layout = rowLayout(row, SettingsMetrics::toggleRowPadding);
    // Stretch factor 1 gives the labels all the spare width, which pushes the switch to the
    // trailing edge.
    layout->addWidget(new RowLabels(theme, title, subtitle), 1);
    layout->addWidget(switchToggle(theme, name, setting), 0, Qt::AlignVCenter);
    return row;
}

SliderRow* sliderRow(SettingsTheme& theme, Scheduler& scheduler, const QString& name, const QString& title,
                     Published<double>& setting, const InUse<double>& inUse, StepRange range, int decimals,
                     const QString& suffix, SliderRow::Commit commit)
{
    // The same formatter serves the slider and the value pushed from the store, so both show text
    // made the same way.
    auto format = [decimals, suffix](double value) { return fixedText(value, decimals) + suffix; };
    auto* row = new SliderRow(theme, scheduler, title, range, format, commit);
    row->setObjectName(name);
    setting.subscribe(row, [row, format, inUse](double stored) {
        // The row shows inUse(stored) rather than stored, so a stored value the program clamps is
        // shown clamped while the setting itself keeps its stored value.
        const double used = inUse(stored);
        row->showValue(used, format(used));
    });
    // Every valueChosen writes the setting, and the write comes back to the row through the
    // subscription above; commit decides how often the row emits it.
    QObject::connect(row, &SliderRow::valueChosen, row, [&setting](double value) { setting = value; });
    return row;
}

SliderRow* intSliderRow(SettingsTheme& theme, Scheduler& scheduler, const QString& name, const QString& title,
                        Published<qint64>& setting, const InUse<qint64>& inUse, StepRange range,
                        SliderRow::Commit commit)
{
    auto items = [](qint64 count) { return QString::number(count) + QStringLiteral(" items"); };
    // The slider reports doubles. std::trunc cuts off the fraction towards zero before the cast,
    // so 7.9 is shown and stored as 7, and −2.5 as −2.
    auto* row = new SliderRow(
        theme, scheduler, title, range, [items](double value) { return items(static_cast<qint64>(std::trunc(value))); },
        commit);
    row->setObjectName(name);
    // The text is the whole number itself, also where a double could not hold it.
    setting.subscribe(row, [row, items, inUse](qint64 stored) {
        const qint64 used = inUse(stored);
        // Only the slider position goes through double, which can lose precision above 2^53; the
        // label is built from the exact qint64.
        row->showValue(static_cast<double>(used), items(used));
    });
    QObject::connect(row, &SliderRow::valueChosen, row,
                     [&setting](double value) { setting = static_cast<qint64>(std::trunc(value)); });
    return row;
}

QWidget* pickerRow(SettingsTheme& theme, const QString& name, const QString& title, const QString& subtitle,
                   Published<QString>& setting, const MenuPicker::Options& options,
                   const QHash<QString, QString>& aliases)
{
    auto* row = new QWidget;
    QHBoxLayout* layout = rowLayout(row, SettingsMetrics::toggleRowPadding);
    layout->addWidget(new RowLabels(theme, title, subtitle), 1);
    auto* picker = new MenuPicker(theme);
    picker->setObjectName(name);
    picker->setOptions(options);
    picker->setAliases(aliases);
    layout->addWidget(picker, 0, Qt::AlignVCenter);
    // Stored values are pushed to the picker as they are; aliases are left to MenuPicker.
    setting.subscribe(picker, [picker](const QString& value) { picker->showValue(value); });
    // `activated` is the user's choice (the menu, or the arrow keys on the closed button).
    QObject::connect(picker, &MenuPicker::activated, picker,
                     [&setting, picker](int index) { setting = picker->valueChosen(index, setting()); });
    return row;
}

SegmentedChips* segmentedChips(SettingsTheme& theme, const QString& name, Published<QString>& setting,
                               const SegmentedChips::Options& options)
{
    auto* chips = new SegmentedChips(theme, options);
    chips->setObjectName(name);
    setting.subscribe(chips, [chips](const QString& value) { chips->showValue(value); });
    // A click on the chip already selected still emits chosen, so the setting is written again
    // with the same value.
    QObject::connect(chips, &SegmentedChips::chosen, chips, [&setting](const QString& value) { setting = value; });
    return chips;
}

} // namespace SettingsRows
