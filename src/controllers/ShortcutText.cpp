#include "controllers/ShortcutText.h"

#include <QHash>

#include <array>

namespace {

struct ModifierName {
    QChar symbol;
    const char* name;
};

// In the order Linux desktops write them, whatever order the stored symbols come in.
constexpr std::array<ModifierName, 4> kModifierNames{{
    {QChar(0x2303), "Ctrl"},  // ⌃
    {QChar(0x2325), "Alt"},   // ⌥
    {QChar(0x21E7), "Shift"}, // ⇧
    {QChar(0x2318), "Super"}, // ⌘
}};

bool isModifierSymbol(QChar c)
{
    for (const ModifierName& modifier : kModifierNames)
        if (modifier.symbol == c)
            return true;
    return false;
}

/// Keys that type no character are stored as "Key " and their code on the original platform; the
/// ones a shortcut is likely to use get their PC keyboard's names.
QString keyName(const QString& stored)
{
    static const QHash<QString, QString> renamed{
        {QStringLiteral("Delete"), QStringLiteral("Backspace")}, // the key left of the backslash
        {QStringLiteral("Key 117"), QStringLiteral("Delete")},   // the one beside Home and End
        {QStringLiteral("Key 123"), QStringLiteral("Left")},      {QStringLiteral("Key 124"), QStringLiteral("Right")},
        {QStringLiteral("Key 125"), QStringLiteral("Down")},      {QStringLiteral("Key 126"), QStringLiteral("Up")},
        {QStringLiteral("Key 115"), QStringLiteral("Home")},      {QStringLiteral("Key 119"), QStringLiteral("End")},
        {QStringLiteral("Key 116"), QStringLiteral("Page Up")},   {QStringLiteral("Key 121"), QStringLiteral("Page Down")},
        {QStringLiteral("Key 122"), QStringLiteral("F1")},        {QStringLiteral("Key 120"), QStringLiteral("F2")},
        {QStringLiteral("Key 99"), QStringLiteral("F3")},         {QStringLiteral("Key 118"), QStringLiteral("F4")},
        {QStringLiteral("Key 96"), QStringLiteral("F5")},         {QStringLiteral("Key 97"), QStringLiteral("F6")},
        {QStringLiteral("Key 98"), QStringLiteral("F7")},         {QStringLiteral("Key 100"), QStringLiteral("F8")},
        {QStringLiteral("Key 101"), QStringLiteral("F9")},        {QStringLiteral("Key 109"), QStringLiteral("F10")},
        {QStringLiteral("Key 103"), QStringLiteral("F11")},       {QStringLiteral("Key 111"), QStringLiteral("F12")},
    };
    return renamed.value(stored, stored);
}

} // namespace

QString ShortcutText::withLinuxNames(const QString& stored)
{
    qsizetype symbols = 0;
    while (symbols < stored.size() && isModifierSymbol(stored[symbols]))
        ++symbols;
    // Only the form the recorder writes: symbols, one space, a key name.
    if (symbols == 0 || symbols + 1 >= stored.size() || stored[symbols] != u' ')
        return stored;
    const QStringView held = QStringView(stored).first(symbols);
    QString text;
    for (const ModifierName& modifier : kModifierNames) {
        if (held.contains(modifier.symbol)) {
            text += QLatin1String(modifier.name);
            text += u'+';
        }
    }
    return text + keyName(stored.mid(symbols + 1));
}
