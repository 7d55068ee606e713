#pragma once

#include <QRect>
#include <QWidget>

class IslandFrame;

/// The island's body: its soft shadow (black 0.6, blur 22, 18 points down) when shown, and the
/// black island shape over it, at the frame as drawn. Takes no pointer input.
class IslandBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit IslandBackdrop(const IslandFrame& frame, QWidget* parent = nullptr);
    ~IslandBackdrop() override;

    void setShadowShown(bool shown);
    bool isShadowShown() const { return m_shadowShown; }

    /// Where the body of an island at `islandRect` paints, shadow included.
    static QRect paintedBounds(const QRectF& islandRect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const IslandFrame& m_frame;
    bool m_shadowShown = true;
};
