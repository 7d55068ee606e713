#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <functional>
#include <optional>

/// One of the four facets of the expanded island, in the order their tabs are shown.
enum class IslandFacet { system, clipboard, files, note };

inline constexpr std::array<IslandFacet, 4> allIslandFacets{IslandFacet::system, IslandFacet::clipboard,
                                                             IslandFacet::files, IslandFacet::note};

inline QString rawValue(IslandFacet facet)
{
    switch (facet) {
    case IslandFacet::system:
        return QStringLiteral("system");
    case IslandFacet::clipboard:
        return QStringLiteral("clipboard");
    case IslandFacet::files:
        return QStringLiteral("files");
    case IslandFacet::note:
        return QStringLiteral("note");
    }
    return {};
}

/// Accepts exactly the four lower-case raw values; anything else is no facet.
inline std::optional<IslandFacet> islandFacetFromString(const QString& text)
{
    for (IslandFacet facet : allIslandFacets) {
        if (rawValue(facet) == text)
            return facet;
    }
    return std::nullopt;
}

inline size_t qHash(IslandFacet facet, size_t seed = 0) noexcept { return qHash(rawValue(facet), seed); }

template <>
struct std::hash<IslandFacet> {
    size_t operator()(IslandFacet facet) const noexcept { return qHash(facet); }
};
