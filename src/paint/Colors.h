#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QScreen;
class QWidget;

/// A colour from a six-digit hex text such as "#0A84FF". "#" is trimmed from both ends; the rest
/// is read as one hexadecimal number (leading white space skipped, optional "0x", digits up to the
/// first non-digit, 0 when there are none). Text that is not exactly six characters long (as the
/// user perceives characters) gives white. Always opaque.
QColor colorFromHex(const QString& text);

/// White at `opacity` (0…1, clamped; not a number gives 0), as layouts write "white 0.07".
QColor white(double opacity = 1.0);
/// Black at `opacity` (0…1, clamped; not a number gives 0).
QColor black(double opacity = 1.0);

/// A playback time as "m:ss", minutes unbounded ("60:00" for an hour). Negative, NaN and infinite
/// values give "0:00"; values beyond the 64-bit range saturate.
QString durationText(double seconds);

/// What identifies a display across runs.
struct ScreenIdentity {
    QString manufacturer;
    QString model;
    QString serialNumber;
    QString connectorName; // e.g. "eDP-1"
};

/// The display's stable identifier: a name-based UUID in the upper-case 8-4-4-4-12 form. The
/// connector name counts only when the display reports no serial number, so a display keeps its
/// identifier when it moves to another port. Absent when nothing identifies the display.
std::optional<QString> displayUUID(const ScreenIdentity& screen);
std::optional<QString> displayUUID(const QScreen* screen);
/// What the user knows the display by: its manufacturer and model ("Dell Inc. U2720Q"; the maker
/// once where the model repeats it, "DELL U2720Q"), else its connector ("HDMI-1").
QString displayName(const ScreenIdentity& screen);
/// What identifies `screen` (not null).
ScreenIdentity screenIdentity(const QScreen& screen);

/// The accent colour passed down the widget tree: the nearest widget (itself or an ancestor) that
/// set it decides; with none, the default accent "#0A84FF".
QColor islandAccent(const QWidget* widget);
/// Sets the accent for `widget` and everything below it that does not set its own. Setting the
/// colour it already has is not a change. Returns whether it changed.
bool setIslandAccent(QWidget* widget, const QColor& color);
QColor defaultIslandAccent();
