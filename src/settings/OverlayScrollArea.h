#pragma once

#include <QScrollArea>

class OverlayScrollBar;
class SettingsTheme;

/// A frameless scrolling area whose content fills it where there is room and scrolls, both ways,
/// where the content's smallest size does not fit: on a small screen nothing of it is out of
/// reach. Thin indicators are laid over its trailing and bottom edges instead of scroll bars, so
/// the content keeps the whole area.
class OverlayScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit OverlayScrollArea(SettingsTheme& theme, QWidget* parent = nullptr);

    OverlayScrollBar& verticalIndicator() const { return *m_vertical; }
    OverlayScrollBar& horizontalIndicator() const { return *m_horizontal; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeIndicators();

    OverlayScrollBar* m_vertical;
    OverlayScrollBar* m_horizontal;
};
