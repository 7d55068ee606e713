#pragma once

#include <QRectF>
#include <QWidget>

class NowPlayingController;
struct ViewEnvironment;

/// The now-playing card at the top of the expanded island: the track with its thumbnail and a
/// play button, or "Nothing Playing" with a button that opens a player. As wide as it is given;
/// its height is its own and follows whether a track is known.
///
/// Kept plain for now: no artwork backdrop, no scrubbing, no next and previous.
class NowPlayingHero : public QWidget {
    Q_OBJECT
public:
    explicit NowPlayingHero(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~NowPlayingHero() override;

    /// The card's height with a track and without one.
    static constexpr double playingHeight = 100;
    static constexpr double emptyHeight = 66;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool hasTrack() const;
    QRectF playButton() const;
    void paintPlaying(QPainter& painter);
    void paintEmpty(QPainter& painter);

    NowPlayingController& m_nowPlaying;
    bool m_hadTrack = false;
};
