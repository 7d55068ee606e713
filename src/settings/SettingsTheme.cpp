/*
 * Answers colour questions on demand: darkness and the palette come from the colour scheme source
 * at each call, the accent from the stored hex text, and a change of either source is passed on as
 * `changed`.
 */
#include "settings/SettingsTheme.h"

#include "model/SettingsModel.h"
#include "paint/Colors.h"
#include "platform/ColorSchemeSource.h"

SettingsTheme::SettingsTheme(SettingsModel& settings, ColorSchemeSource& scheme, QObject* parent)
    : QObject(parent), m_settings(settings), m_scheme(scheme)
{
    connect(&m_scheme, &ColorSchemeSource::changed, this, &SettingsTheme::changed);
    m_settings.accentHex.subscribeLater(this, [this](const QString&) { emit changed(); });
}

bool SettingsTheme::isDark() const { return m_scheme.prefersDark(); }

// Chosen afresh on every call, so a draw after a scheme change gets the new palette without
// anything being cached.
const QHPalette& SettingsTheme::palette() const { return isDark() ? QHPalette::dark() : QHPalette::light(); }

QColor SettingsTheme::accent() const { return colorFromHex(m_settings.accentHex()); }
