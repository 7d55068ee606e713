#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

/// The panel's content: hosts the island's widgets and takes the pointer only over the island's
/// current rectangle. Clicks elsewhere are let through to other programs by the panel window's
/// input region; this view refuses them as well, for the moment between a size change and the
/// window's region catching up.
class PassthroughHostingView : public QWidget {
    Q_OBJECT
public:
    explicit PassthroughHostingView(QWidget* root, QWidget* parent = nullptr);
    ~PassthroughHostingView() override;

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
    QPointer<QWidget> m_root;
    QPointer<QObject> m_filteredWindow;
    bool m_pressOnIsland = false;
};
