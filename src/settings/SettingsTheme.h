#pragma once

#include "settings/QHPalette.h"

#include <QColor>
#include <QObject>

class ColorSchemeSource;
class SettingsModel;

/// What every element of the settings window is coloured by: the palette of the desktop's colour
/// scheme and the accent chosen in the settings. Both are read at every draw; `changed` asks every
/// element to draw again. Main thread only.
class SettingsTheme : public QObject {
    Q_OBJECT
public:
    SettingsTheme(SettingsModel& settings, ColorSchemeSource& scheme, QObject* parent = nullptr);

    bool isDark() const;
    const QHPalette& palette() const;
    /// The accent from the stored `accentHex` (white for a text that is not six digits long).
    QColor accent() const;

signals:
    /// The colour scheme or the accent changed.
    void changed();

private:
    SettingsModel& m_settings;
    ColorSchemeSource& m_scheme;
};
