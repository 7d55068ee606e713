#pragma once

#include <QString>

/// The shortcut's stored display text keeps the original platform's modifier symbols ("⌥ Space"),
/// so stored settings stay as they are; on screen it reads as Linux desktops write shortcuts.
namespace ShortcutText {

/// `stored` with its leading modifier symbols written as names joined by "+" in the order Ctrl,
/// Alt, Shift, Super ("⌥ Space" reads "Alt+Space"), and the key names that differ on a PC
/// keyboard ("Delete" is Backspace there, "Key 123" the Left arrow) as that keyboard labels them.
/// A text in no such form is returned as it stands.
QString withLinuxNames(const QString& stored);

} // namespace ShortcutText
