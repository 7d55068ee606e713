#pragma once

#include "core/Subscription.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QMimeData;
class Scheduler;

/// Shows any content and makes its whole area the handle for dragging one file out as a file
/// URL. The content never gets a mouse event: a click does nothing, only a drag starts
/// something. The drag is always offered to the target as a copy; with `move` set, the source
/// remover takes the file away once it has arrived: the target accepted the drop and read the
/// file's URL after it. `onMoved` runs once when any drag is over (copied, refused or dropped
/// nowhere), after that decision when there is one to make.
class FileDragView : public QWidget {
    Q_OBJECT
public:
    /// Runs the drag: takes the mime data, returns the action the target last agreed to (on X11
    /// that is its answer while the drag hovered over it, not yet the drop's outcome).
    using DragStarter =
        std::function<Qt::DropAction(QMimeData* data, const QPixmap& image, Qt::DropActions offered,
                                     Qt::DropAction defaultAction)>;

    /// How long after the drop a target has to read the file's URL for the file to count as
    /// arrived. A target asks for the data only once the drag has returned.
    static constexpr double kDeliveryWindow = 3.0;

    explicit FileDragView(Scheduler& scheduler, QWidget* parent = nullptr);

    void configure(const QUrl& url, bool move, std::function<void()> onMoved);
    /// Changes only whether an accepted drag takes the file away; a drag under way keeps what it
    /// started with.
    void setMove(bool move) { m_move = move; }
    /// Keeps the subscription that updates `move` for as long as this view lives; a later one
    /// replaces (and ends) it.
    void followMoveSetting(Subscription subscription) { m_moveSetting = std::move(subscription); }
    /// Takes the dragged file away once it has arrived, when `move` is set.
    void setSourceRemover(std::function<void(const QUrl&)> remover);
    /// Replaces the shown content; the view owns it and it fills the view.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    QUrl url() const { return m_url; }
    bool move() const { return m_move; }

    /// Replaces how drags are run (tests).
    void setDragStarter(DragStarter starter);
    /// A real drag. The QDrag belongs to the application, not to this view, which the drag's
    /// nested event loop may outlive; its mime data must outlive the drop as well.
    static Qt::DropAction execDrag(QMimeData* data, const QPixmap& image, Qt::DropActions offered,
                                   Qt::DropAction defaultAction);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void beginFileDrag();
    QPixmap snapshotImage();

    Scheduler& m_scheduler;
    QUrl m_url;
    bool m_move = false;
    std::function<void()> m_onMoved;
    std::function<void(const QUrl&)> m_remover;
    DragStarter m_dragStarter;
    QPointer<QWidget> m_content;
    QPoint m_pressPosition;
    bool m_pressed = false;
    Subscription m_moveSetting;
};
