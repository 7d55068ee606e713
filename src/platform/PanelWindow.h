#pragma once

#include <QList>
#include <QRect>
#include <QRectF>

#include <functional>

class QWidget;

/// The borderless, transparent window that carries the island: above other windows, on every
/// desktop, out of the taskbar, shown without taking activation. A click on it acts without
/// taking the keyboard focus from the user's window; it borrows the focus only where typing is the
/// point, and gives it back.
class PanelWindow {
public:
    virtual ~PanelWindow() = default;

    /// Makes `view` the window's only content, filling it; the window owns it from then on.
    virtual void setContentView(QWidget* view) = 0;
    /// Global position and size in points.
    virtual void setFrame(const QRect& frame) = 0;
    virtual QRect frame() const = 0;
    /// Shows the window in front of others without activating it; showing a shown window raises it.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    /// Clicks, hover and drops land on the window only inside the union of `rects` (content
    /// coordinates, points, right and bottom edges outside); elsewhere they reach the windows
    /// below. No rectangle, or only empty ones, lets everything through.
    virtual void setInputRegion(const QList<QRectF>& rects) = 0;
    /// The island's visible outline (`rect` with the island's outline for a bottom corner radius
    /// of `bottomRadius`). A window that cannot show transparent pixels cuts itself to this outline.
    virtual void setIslandOutline(const QRectF& rect, double bottomRadius) = 0;
    /// True when the window is cut to the island's outline because nothing on the display shows
    /// translucent pixels: whatever is drawn around the island (glow, shadow) would not be seen.
    virtual bool isShapedToIsland() const = 0;
    /// Borrows the keyboard focus for typing into the window, remembering which window had it. The
    /// window also borrows it by itself when a click or the program puts the focus into a text
    /// field inside it.
    virtual void takeKeyboardFocus() = 0;
    /// Gives a borrowed keyboard focus back to the window that had it, when that window is still
    /// shown and the focus is still this window's (nobody took it meanwhile); otherwise leaves it.
    virtual void handBackKeyboardFocus() = 0;
    /// Called after the window has cut itself to the island or stopped doing so on its own, because
    /// a compositing manager started or stopped while it was shown.
    virtual void setShapeChangedHandler(std::function<void()> handler) = 0;
};
