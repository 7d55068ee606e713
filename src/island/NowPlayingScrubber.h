#pragma once

#include "core/Animated.h"
#include "controls/FocusRing.h"
#include "controls/GestureSlider.h"

#include <QFont>
#include <QRectF>

#include <functional>
#include <optional>

/// The now-playing card's progress bar with the elapsed time and the length beneath it: a track,
/// a glowing fill up to the position and a knob, and the times in small digits. Its value is the
/// position in milliseconds, its maximum the track's length (none: nothing to drag through). A
/// press anywhere on the bar, or an arrow key while it has the focus, picks up the knob, which
/// grows and glides to its place; `seekRequested` follows once the pointer or the key is let go.
///
/// The widget reaches past the bar for the fill's glow, the knob's shadow and the times; only the
/// bar takes the pointer.
class NowPlayingScrubber : public GestureSlider {
    Q_OBJECT
public:
    /// How far the glow and the knob's shadow reach past the bar.
    static constexpr double reach = 16;

    /// `elapsedNow` gives the playback position at this moment, in seconds.
    NowPlayingScrubber(Scheduler& scheduler, std::function<double()> elapsedNow, QWidget* parent = nullptr);

    /// The times' font.
    static QFont timeFont(const QPaintDevice* device);
    /// The bar's fill, 0 to 1 (0 without a duration).
    static double progress(double elapsed, double duration);
    /// The dragged fraction for the pointer at `x` on a bar of `width` starting at `left`; none
    /// when there is no duration to seek in or no bar to measure against.
    static std::optional<double> dragFractionAt(double x, double left, double width, double duration);

    /// Places the bar and the two times, given in the parent's coordinates, and the widget around them.
    void place(const QRectF& bar, const QRectF& elapsedText, const QRectF& durationText);
    /// Moves the bar to the position of now on a track of `duration` seconds (0: unknown). While
    /// the knob is held it stays where it is held.
    void sync(double duration);

    /// While the knob is held on a track with a length, where it is held, 0 to 1.
    std::optional<double> heldFraction() const;
    /// The fill and knob as drawn now.
    double shownProgress() const { return m_shownProgress.value(); }
    double knobDiameter() const { return m_knobDiameter.value(); }
    /// The two texts under the bar as they read now.
    QString elapsedLabel() const;
    QString durationLabel() const;
    bool showsFocusRing() const { return m_focusRing.isShown(*this); }

signals:
    /// The knob was let go at `seconds` on a track with a length.
    void seekRequested(double seconds);

protected:
    int positionAt(double x) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void held();
    void moved();
    void letGo();
    /// Lets go of the knob, at once and without seeking.
    void dropKnob();
    /// Moves the fill to where the knob is held, or else to the position shown.
    void syncProgress(const Animation& animation = {});

    QRectF m_bar;
    FocusRing m_focusRing;
    QRectF m_elapsedText;
    QRectF m_durationText;
    std::function<double()> m_elapsedNow;
    double m_duration = 0;
    Animated<double> m_shownProgress;
    Animated<double> m_knobDiameter;
    /// Picked up and not moved since: the next move glides instead of jumping.
    bool m_gliding = false;
    bool m_dropping = false;
};
