#pragma once

#include <QWidget>

class IslandFrame;

/// The island's faint outline, over its content: the island shape stroked in white 0.07, half a
/// point wide, at the frame as drawn. Takes no pointer input.
class IslandOutline : public QWidget {
    Q_OBJECT
public:
    explicit IslandOutline(const IslandFrame& frame, QWidget* parent = nullptr);
    ~IslandOutline() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const IslandFrame& m_frame;
};
