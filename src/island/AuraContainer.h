#pragma once

#include "island/AuraParams.h"
#include "model/ViewEnvironment.h"

#include <QRegion>
#include <QWidget>

#include <optional>

class AuraView;

/// Decides the aura from the island, what plays, the processor's temperature and the settings,
/// and hosts the `AuraView` that draws it, behind the island across the whole panel. Draws
/// nothing while `showAura` is off or while the panel shows no translucency (a glow would show
/// as black there). Takes no pointer input.
class AuraContainer : public QWidget {
    Q_OBJECT
public:
    explicit AuraContainer(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~AuraContainer() override;

    /// Whether the panel shows translucent pixels (true until told otherwise).
    void setPanelTranslucent(bool translucent);
    /// Where the island's opaque body covers the glow (see `AuraView::setCoveredRegion`).
    void setCoveredRegion(const QRegion& region);

    AuraInputs inputs() const;
    AuraMode mode() const { return auraMode(inputs()); }
    /// The glow is drawn: `showAura` is on and the panel is translucent.
    bool isGlowShown() const;
    AuraView& view() const { return *m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    ViewEnvironment m_environment;
    AuraView* m_view;
    bool m_translucent = true;
    bool m_glowShown = false;
};
