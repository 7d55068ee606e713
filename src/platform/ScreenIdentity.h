#pragma once

#include <QString>

#include <optional>

class QScreen;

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
