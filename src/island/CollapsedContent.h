#pragma once

#include <QWidget>

class NowPlayingController;
struct ViewEnvironment;

/// The collapsed island's now-playing row: an artwork disc at the left and equaliser bars at the
/// right while a track is known; nothing otherwise. Laid out in the island's rectangle.
///
/// A still picture for now: the disc does not turn and the bars do not dance.
class CollapsedContent : public QWidget {
    Q_OBJECT
public:
    explicit CollapsedContent(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~CollapsedContent() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NowPlayingController& m_nowPlaying;
};
