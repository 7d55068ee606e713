#pragma once

#include "core/Published.h"
#include "paint/Insets.h"
#include "settings/MenuPicker.h"
#include "settings/SegmentedChips.h"
#include "settings/SliderRow.h"

#include "settings/TextBlock.h"

#include <QString>

#include <functional>

class QHBoxLayout;
class QWidget;
class Scheduler;
class SettingsTheme;
class SwitchToggle;

/// The pieces every settings page is built of. A control bound to a setting shows the stored value
/// as it changes, from anywhere, without writing it back, and writes the setting once for each
/// gesture of the user (a click, a choice, a step of a drag or a release). Each bound control is
/// named after its setting (`objectName`).
namespace SettingsRows {

/// What the program makes of a stored value where it turns into behaviour (a delay clamped to an
/// hour, a count raised to 1). A slider row shows that value, and leaves the stored one as it is
/// until the user picks another.
template <typename T>
using InUse = std::function<T(T)>;

/// A section's header: the title in capitals (locale-independent), 11 semibold, tracked, secondary.
TextBlock* sectionHeader(SettingsTheme& theme, const QString& title);

/// A row's box: its content laid out left to right with the platform spacing, inside `padding`.
QHBoxLayout* rowLayout(QWidget* row, const Insets& padding);

/// The switch alone, bound to `setting`.
SwitchToggle* switchToggle(SettingsTheme& theme, const QString& name, Published<bool>& setting);

/// Labels, space, the switch.
QWidget* toggleRow(SettingsTheme& theme, const QString& name, const QString& title, const QString& subtitle,
                   Published<bool>& setting);

/// The title and the value in use (`decimals` places, then `suffix`) over a slider from `range`.
SliderRow* sliderRow(SettingsTheme& theme, Scheduler& scheduler, const QString& name, const QString& title,
                     Published<double>& setting, const InUse<double>& inUse, StepRange range, int decimals,
                     const QString& suffix, SliderRow::Commit commit = SliderRow::Commit::everyStep);

/// The same for a whole number, shown as "<n> items"; a slider value is stored truncated towards zero.
SliderRow* intSliderRow(SettingsTheme& theme, Scheduler& scheduler, const QString& name, const QString& title,
                        Published<qint64>& setting, const InUse<qint64>& inUse, StepRange range,
                        SliderRow::Commit commit = SliderRow::Commit::everyStep);

/// Labels, space, a pop-up menu of `options` (stored value, label); `aliases` are stored values
/// shown as the offered option they act like (see MenuPicker).
QWidget* pickerRow(SettingsTheme& theme, const QString& name, const QString& title, const QString& subtitle,
                   Published<QString>& setting, const MenuPicker::Options& options,
                   const QHash<QString, QString>& aliases = {});

/// Chips of `options` bound to `setting`.
SegmentedChips* segmentedChips(SettingsTheme& theme, const QString& name, Published<QString>& setting,
                               const SegmentedChips::Options& options);

} // namespace SettingsRows
