#pragma once

#include <QLatin1StringView>
#include <QString>

#include <string_view>

/// The name of a symbol image, such as "music.note". In code a name is written only as a
/// literal with the `_symbol` suffix (`"music.note"_symbol`), also inside tables, so a test can
/// find every name the program draws and check that each one is registered.
class SymbolName {
public:
    constexpr SymbolName() = default;

    constexpr std::string_view view() const { return m_name; }
    QString toString() const { return QLatin1StringView(m_name.data(), qsizetype(m_name.size())); }
    constexpr bool isEmpty() const { return m_name.empty(); }
    constexpr bool operator==(const SymbolName&) const = default;

private:
    friend constexpr SymbolName operator""_symbol(const char* name, size_t length);
    constexpr explicit SymbolName(std::string_view name) : m_name(name) {}

    std::string_view m_name;
};

constexpr SymbolName operator""_symbol(const char* name, size_t length) { return SymbolName({name, length}); }
