#pragma once

#include "island/WindowEventFilter.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

/// The panel's content: hosts the island's widgets and takes the pointer only over the island's
/// current rectangle. Clicks elsewhere are let through to other programs by the panel window's
/// input region; this view refuses them as well, for the moment between a size change and the
/// window's region catching up.
///
/// File drags over the island go to the root view itself, whichever widget of the island lies
/// under the pointer (a text field in the island must not take a file meant for the island), in
/// the root's coordinates: a drag enter when the drag reaches the island, moves while it stays
/// there, a drag leave when it goes off the island or out of the window, and the drop. Drags
/// beside the island are refused.
class PassthroughHostingView : public QWidget {
    Q_OBJECT
public:
    explicit PassthroughHostingView(QWidget* root, QWidget* parent = nullptr);
    ~PassthroughHostingView() override;

    /// A hosting view of `root` that takes the pointer over `islandRect()`: the panel's content
    /// (`PanelController::HostingViewFactory`).
    static QWidget* create(QWidget* root, std::function<QRectF()> islandRect);

    /// The island's rectangle in this view, origin top-left. Called on every pointer event, so it
    /// must be cheap and must not allocate.
    std::function<QRectF()> islandRectProvider;

    /// True when `point` lies in `rect` with the left and top edges inside and the right and
    /// bottom edges outside. (`QRectF::contains` counts the far edges in.)
    static bool islandHit(const QPointF& point, const QRectF& rect);

    /// The widget that takes a pointer event at `point` (view coordinates), or none when the point
    /// is outside the island. Without a provider, whatever widget is there.
    QWidget* hitTest(const QPointF& point) const;

    QWidget* rootView() const { return m_root; }
    /// Replaces the hosted widget tree; the old root is deleted.
    void setRootView(QWidget* root);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class DragOverIsland { none, accepted, refused };

    /// Hands a drag event of the window to the root view; true when it was dealt with here.
    bool routeDrag(QEvent* event);
    void dragLeftIsland();

    QPointer<QWidget> m_root;
    WindowEventFilter m_windowFilter{this};
    bool m_pressOnIsland = false;
    DragOverIsland m_drag = DragOverIsland::none;
};
