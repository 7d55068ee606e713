#pragma once

#include "core/Animation.h"
#include "core/FrameClient.h"

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class ContentFadeEffect;
class FrameTicker;
class Scheduler;

/// Shows one content widget at a time: a change fades the new content in and the old one out
/// with the animation of the change (a spring's overshoot is clamped). Content that has faded
/// out is deleted, unless it is to be kept (hidden, for a later return). A fade gives the widget
/// a temporary effect, removed once the fade ends, so any widget subtree can fade; while it
/// fades, the widget is clipped to `clip`. Runs on the scheduler's frame ticker only while
/// something fades.
class ContentSwitcher : public QObject, private FrameClient {
    Q_OBJECT
public:
    explicit ContentSwitcher(Scheduler& scheduler, QObject* parent = nullptr);
    ~ContentSwitcher() override;

    /// Makes `incoming` (a child of the content host; null for none) the content, with
    /// `animation` for both fades; without one the change is immediate.
    void show(QWidget* incoming, const Animation& animation);
    /// Whether `widget` is kept, hidden, once faded out, instead of deleted. A widget no longer
    /// kept that is already hidden is deleted at once.
    void setKept(QWidget* widget, bool kept);

    /// The shape content is clipped to while it fades, in the coordinates of the content's parent.
    std::function<QPainterPath()> clip;

    QWidget* current() const { return m_current; }
    /// The widgets still fading out.
    QList<QWidget*> leaving() const;
    bool isFading() const { return !m_fades.empty(); }

private:
    struct Fade {
        QPointer<QWidget> widget;
        QPointer<ContentFadeEffect> effect;
        AnimatedValue opacity;
    };

    void fade(QWidget* widget, double target, const Animation& animation);
    void finish(QWidget* widget, double opacity);
    std::optional<double> frame(double now) override;
    double opacityOf(const Fade& fade, double now) const;

    Scheduler& m_scheduler;
    QPointer<FrameTicker> m_ticker;
    QPointer<QWidget> m_current;
    std::map<QWidget*, Fade> m_fades;
    QList<QPointer<QWidget>> m_kept;
};
