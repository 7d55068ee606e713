/*
 * Maps each settings section to its stored raw string, its page title and its sidebar symbol. Each
 * mapping is a switch over all six enumerators. The return after each switch runs only for a value
 * outside the enum, and gives an empty result. settingsSectionFromString reverses rawValue by
 * trying each entry of allSettingsSections in turn.
 */
#include "settings/SettingsSection.h"

QString rawValue(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general:
        return QStringLiteral("general");
    case SettingsSection::behavior:
        return QStringLiteral("behavior");
    case SettingsSection::appearance:
        return QStringLiteral("appearance");
    case SettingsSection::clipboard:
        return QStringLiteral("clipboard");
    case SettingsSection::filetray:
        return QStringLiteral("filetray");
    case SettingsSection::quicknote:
        return QStringLiteral("quicknote");
    }
    return {};
}

std::optional<SettingsSection> settingsSectionFromString(const QString& raw)
{
    for (SettingsSection section : allSettingsSections) {
        // QString equality is exact and case-sensitive, so "General" or "general " gives nullopt.
        if (rawValue(section) == raw)
            return section;
    }
    return std::nullopt;
}

QString title(SettingsSection section)
{
    // Titles differ from raw values in case and spacing (filetray becomes "File Tray"), so a title
    // passed to settingsSectionFromString gives nullopt.
    switch (section) {
    case SettingsSection::general:
        return QStringLiteral("General");
    case SettingsSection::behavior:
        return QStringLiteral("Behavior");
    case SettingsSection::appearance:
        return QStringLiteral("Appearance");
    case SettingsSection::clipboard:
        return QStringLiteral("Clipboard");
    case SettingsSection::filetray:
        return QStringLiteral("File Tray");
    case SettingsSection::quicknote:
        return QStringLiteral("Quick Note");
    }
    return {};
}

SymbolName icon(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general:
        return "gearshape"_symbol;
    case SettingsSection::behavior:
        return "hand.tap"_symbol;
    case SettingsSection::appearance:
        return "rectangle.topthird.inset.filled"_symbol;
    case SettingsSection::clipboard:
        return "doc.on.clipboard"_symbol;
    case SettingsSection::filetray:
        return "tray.full"_symbol;
    case SettingsSection::quicknote:
        return "note.text"_symbol;
    }
    return {};
}
