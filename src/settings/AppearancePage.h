#pragma once

#include "settings/SettingsPage.h"

#include <QList>

class AccentSwatch;
class SettingsView;

/// The Appearance page: the glow and the shadow, the spring of the island's motion, and the accent
/// colour from a row of swatches.
class AppearancePage : public SettingsPage {
    Q_OBJECT
public:
    explicit AppearancePage(SettingsView& view, QWidget* parent = nullptr);

    QList<AccentSwatch*> swatches() const { return m_swatches; }

private:
    QWidget* makeAccentCard(SettingsView& view);

    QList<AccentSwatch*> m_swatches;
};
