#pragma once

#include "settings/SettingsPage.h"
#include "settings/SettingsPageContext.h"

#include <QList>
#include <QStringList>

class AccentSwatch;

/// The Appearance page: the glow and the shadow, the spring of the island's motion, and the accent
/// colour from a row of swatches.
class AppearancePage : public SettingsPage {
    Q_OBJECT
public:
    explicit AppearancePage(const SettingsPageContext& context, QWidget* parent = nullptr);

    /// The accent swatches, in order.
    static const QStringList& swatchHexes();

    QList<AccentSwatch*> swatches() const { return m_swatches; }

private:
    QWidget* makeAccentCard(const SettingsPageContext& context);

    QList<AccentSwatch*> m_swatches;
};
