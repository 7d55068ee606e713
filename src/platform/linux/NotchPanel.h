#pragma once

#include "platform/PanelWindow.h"
#include "platform/linux/X11KeyboardFocus.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

/// The real panel window: a frameless, translucent top-level widget that the window manager keeps
/// above other windows, on every desktop and out of the taskbar, shown without activation.
///
/// It is a dock window (`_NET_WM_WINDOW_TYPE_DOCK`). Tried under a real window manager: a managed
/// dock is kept above normal windows, undecorated, at the position asked for. (A window manager
/// that frames it gets the input region on its frame as well.) A notification window behaved the
/// same under openbox, but other window managers place notifications themselves. An
/// override-redirect window is not kept above by the window manager.
///
/// It accepts no focus of its own (`Qt::WindowDoesNotAcceptFocus`: its input hint says so, and Qt
/// does not activate it on a click), so clicking the island leaves the keyboard with the user's
/// window. When a text field inside gets the focus (a click into it, or the program putting it
/// there) the panel sets the X input focus on itself, and `handBackKeyboardFocus` returns it.
class NotchPanel final : public QWidget, public PanelWindow {
    Q_OBJECT
public:
    /// The island's outline for a rectangle and bottom corner radius (see `setIslandOutline`).
    using OutlineShape = std::function<QPainterPath(const QRectF& rect, double bottomRadius)>;

    /// `outline` draws the island's shape, which the window is cut to without a compositor.
    explicit NotchPanel(OutlineShape outline, QWidget* parent = nullptr);
    ~NotchPanel() override;

    void setContentView(QWidget* view) override;
    void setFrame(const QRect& frame) override;
    QRect frame() const override { return geometry(); }
    void orderFront() override;
    void orderOut() override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void setInputRegion(const QList<QRectF>& rects) override;
    void setIslandOutline(const QRectF& rect, double bottomRadius) override;
    /// Whether the window is cut to the island because nothing composites translucent pixels.
    void takeKeyboardFocus() override;
    void handBackKeyboardFocus() override;
    bool isShapedToIsland() const override { return m_shapedToIsland; }
    void setShapeChangedHandler(std::function<void()> handler) override { m_shapeChanged = std::move(handler); }

    /// The input region last applied, in device pixels.
    QRegion appliedInputRegion() const { return m_appliedInput.value_or(QRegion()); }

    /// The union of `rects` (points) in device pixels at `ratio`, each rectangle grown to whole pixels.
    static QRegion devicePixelRegion(const QList<QRectF>& rects, double ratio);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyInputRegion();
    void applyOutline();
    void onCompositingChanged();
    /// Borrows the keyboard when the focus inside is on a text field.
    void borrowForTyping();

    OutlineShape m_outline;
    QWidget* m_content = nullptr;
    QList<QRectF> m_inputRects;
    /// None until applied, and again once the window is remapped, so the next apply goes through.
    std::optional<QRegion> m_appliedInput;
    QRectF m_outlineRect;
    double m_outlineRadius = 0;
    bool m_shapedToIsland = false;
    bool m_painted = false;
    bool m_watchingWindow = false;
    std::function<void()> m_shapeChanged;
    X11KeyboardFocus m_keyboard;
};
