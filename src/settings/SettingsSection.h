#pragma once

#include "paint/SymbolName.h"

#include <QString>

#include <array>
#include <optional>

/// The pages of the settings window, in the sidebar's order.
enum class SettingsSection { general, behavior, appearance, clipboard, filetray, quicknote };

inline constexpr std::array<SettingsSection, 6> allSettingsSections{
    SettingsSection::general,   SettingsSection::behavior, SettingsSection::appearance,
    SettingsSection::clipboard, SettingsSection::filetray, SettingsSection::quicknote,
};

/// "general", "behavior", …, "filetray", "quicknote".
QString rawValue(SettingsSection section);
/// The section of a raw value; absent for any other text.
std::optional<SettingsSection> settingsSectionFromString(const QString& raw);
/// The page title and sidebar label: "General", …, "File Tray", "Quick Note".
QString title(SettingsSection section);
SymbolName icon(SettingsSection section);
