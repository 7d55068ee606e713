#pragma once

#include "core/Subscription.h"
#include "island/AuraGlow.h"
#include "island/AuraParams.h"
#include "island/IslandBody.h"
#include "island/PulseComposite.h"
#include "island/ReactionFlashes.h"
#include "model/ViewEnvironment.h"
#include "paint/DeviceImage.h"

#include <QObject>
#include <QRect>
#include <QRegion>

#include <optional>
#include <vector>

class ChromeLayer;
class IslandFrame;
class QPainter;
class QPainterPath;
class QWidget;

/// Everything the island view draws around its content, in one place: beneath the content the
/// aura's glow, the island's shadow and black body; over it the faint outline and the reaction
/// flashes. Each is a painter of its own (`AuraGlow`, `IslandBody`, `IslandOutline`,
/// `ReactionFlashes`); this owner decides what each draws where, keeps the drawings that hold
/// still, and paints two layers of the view: one it stacks beneath the content, one over it.
///
/// Around a still island the aura's pulse repaints a ring fifteen times a second. There the
/// island's body, with its outline (nothing lies between them: the content keeps clear of the
/// island's edge), is drawn with the glow in one pass through the pulse composite, and nothing
/// inside the opaque body is repainted for the glow at all.
///
/// Also decides the aura from the island, what plays, the processor's temperature and the
/// settings; draws no glow while `showAura` is off, and neither glow nor shadow while the panel
/// shows no translucency (they would show as black there).
class IslandChrome : public QObject {
    Q_OBJECT
public:
    /// Paints across `view`, following `frame`, the island as drawn.
    IslandChrome(const ViewEnvironment& environment, const IslandFrame& frame, QWidget* view);
    ~IslandChrome() override;

    /// The layer drawn over the content: whatever the view adds later goes beneath it.
    QWidget* overLayer() const;
    /// Covers `rect` of the view.
    void setGeometry(const QRect& rect);
    /// Follows a move or reshape of the island's frame, whose outline is now `outline`.
    void frameMoved(const QPainterPath& outline);

    /// Whether the panel shows translucent pixels (true until told otherwise).
    void setPanelTranslucent(bool translucent);
    bool isPanelTranslucent() const { return m_translucent; }

    AuraInputs auraInputs() const;
    AuraMode auraMode() const { return ::auraMode(auraInputs()); }
    /// The glow is drawn: `showAura` is on and the panel is translucent.
    bool isGlowShown() const;

    /// Where the body is drawn with the glow in one pass, as things stand.
    QRegion coverRegion() const;
    /// The pulse's ring with the still body over it, kept while they rest.
    const PulseComposite& composite() const { return m_composite; }
    /// Off, the ring's layers are blended in turn like anywhere else: what the composite must match.
    void setPulseComposited(bool composited);

    AuraGlow& glow() { return m_glow; }
    const AuraGlow& glow() const { return m_glow; }
    ReactionFlashes& flashes() { return m_flashes; }
    const ReactionFlashes& flashes() const { return m_flashes; }

private:
    void paintBeneath(QPainter& painter, const QRegion& region);
    void paintOver(QPainter& painter, const QRegion& region);
    void paintBody(QPainter& painter, const QRegion& region, const QRegion& painted);
    void paintOutline(QPainter& painter, const QRegion& region);
    /// Draws the glow with the still `body` over it at the pulse's strength within `area`.
    void paintWithBody(QPainter& painter, const QRegion& area, const QRegion& painted, const KeyedDrawing& body);
    void refreshAura();
    void applyShadow();
    /// While the aura pulses around a still island, the outline is drawn with the body: the ring
    /// the pulse repaints then goes through one layer, not two.
    bool outlineWithBody() const;
    /// The still island's body as it is drawn now, or nothing while the island moves.
    std::optional<KeyedDrawing> stillBody() const;
    /// The still body, while it is drawn with the glow.
    std::optional<KeyedDrawing> bodyWithGlow() const;

    ViewEnvironment m_environment;
    const IslandFrame& m_frame;
    QWidget* m_view;
    ChromeLayer* m_beneath;
    ChromeLayer* m_over;
    AuraGlow m_glow;
    IslandBody m_body;
    ReactionFlashes m_flashes;
    bool m_translucent = true;
    bool m_composited = true;
    QRegion m_opaque;
    /// Where the chrome last reached, repainted when the island moves.
    QRect m_bounds;
    /// The still body, and the still outline's stroke, kept as images.
    DeviceImage m_keptBody;
    DeviceImage m_keptStroke;
    /// What the composite was made for.
    struct CompositeKey {
        DeviceImage::Key body;
        AuraParams params;
        QSizeF glow;
        int width = 0;
        QRegion region;
        int ratio = 1;
        bool operator==(const CompositeKey&) const = default;
    };
    std::optional<CompositeKey> m_compositeKey;
    PulseComposite m_composite;
    std::vector<Subscription> m_subscriptions;
};
