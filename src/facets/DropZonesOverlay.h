#pragma once

#include "island/DropZone.h"

#include <QWidget>

#include <optional>

struct ViewEnvironment;

/// The copy and move targets shown while a file is dragged over the expanded island: Copy on the
/// left half, Move on the right, the hovered one lit. Draws only; the island's drop target does
/// the work.
///
/// Plain for now: a zone lights up at once instead of springing.
class DropZonesOverlay : public QWidget {
    Q_OBJECT
public:
    explicit DropZonesOverlay(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~DropZonesOverlay() override;

    void setHovered(std::optional<DropZone> zone);
    std::optional<DropZone> hovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DropZone> m_hovered;
};
