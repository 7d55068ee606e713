/*
 * Defines the four stored widget identifiers, their fixed order, the names they are stored under,
 * and a hash so they can key Qt hash containers.
 */
#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

/// Identifier of a stored widget; its raw value is its name.
enum class WidgetID { nowPlaying, controls, shelf, battery };

// This order is the default widget order, and the order in which missing widgets are filled in
// when stored settings are read.
inline constexpr std::array<WidgetID, 4> allWidgetIDs{WidgetID::nowPlaying, WidgetID::controls, WidgetID::shelf,
                                                      WidgetID::battery};

// These names are what gets stored. Renaming one makes stored data with the old name fail to
// decode.
inline QString rawValue(WidgetID id)
{
    switch (id) {
    case WidgetID::nowPlaying:
        return QStringLiteral("nowPlaying");
    case WidgetID::controls:
        return QStringLiteral("controls");
    case WidgetID::shelf:
        return QStringLiteral("shelf");
    case WidgetID::battery:
        return QStringLiteral("battery");
    }
    return {};
}

/// Succeeds only for the four raw values.
inline std::optional<WidgetID> widgetIDFromString(const QString& text)
{
    for (WidgetID id : allWidgetIDs) {
        if (rawValue(id) == text)
            return id;
    }
    return std::nullopt;
}

// Hashes the raw name, so WidgetID can key QHash and QSet.
inline size_t qHash(WidgetID id, size_t seed = 0) noexcept { return qHash(rawValue(id), seed); }
