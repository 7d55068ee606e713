#include "facets/FileDragView.h"

#include "core/Scheduler.h"
#include "facets/FacetGeometry.h"
#include "facets/FileDragMimeData.h"
#include "paint/RoundedShapes.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

FileDragView::FileDragView(Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_scheduler(scheduler), m_dragStarter(&FileDragView::execDrag)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void FileDragView::configure(const QUrl& url, bool move, std::function<void()> onMoved)
{
    m_url = url;
    m_move = move;
    m_onMoved = std::move(onMoved);
}

void FileDragView::setSourceRemover(std::function<void(const QUrl&)> remover) { m_remover = std::move(remover); }

void FileDragView::setDragStarter(DragStarter starter) { m_dragStarter = std::move(starter); }

void FileDragView::setContent(QWidget* content)
{
    if (content == m_content)
        return;
    delete m_content.data();
    m_content = content;
    if (!content)
        return;
    // The content and everything in it is skipped when Qt looks for the widget under the
    // pointer, so this view takes every mouse event inside its bounds.
    content->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    layout()->addWidget(content);
}

void FileDragView::mousePressEvent(QMouseEvent* event)
{
    // Swallowed: a press reaches neither the content nor what lies behind.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPosition = event->position().toPoint();
    }
}

void FileDragView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressed = false;
    beginFileDrag();
}

void FileDragView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_pressed = false;
}

void FileDragView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

QPixmap FileDragView::snapshotImage()
{
    if (size().isEmpty())
        return {};
    // The row as it shows on the card: its white text on the card's black, the corners left
    // clear. A plain grab would lay it on the palette's window colour, where the text is lost.
    const qreal ratio = devicePixelRatioF();
    QPixmap image(size() * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), FacetGeometry::Files::rowRadius), Qt::black);
    }
    render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void FileDragView::beginFileDrag()
{
    if (!m_url.isValid() || !m_dragStarter)
        return;
    // The drag runs a nested event loop in which the island may collapse and destroy this
    // view: take everything needed afterwards now, and never touch `this` once it is gone.
    QPointer<FileDragView> self(this);
    Scheduler& scheduler = m_scheduler;
    const QUrl url = m_url;
    const bool removeAfterDrop = m_move;
    const auto onMoved = m_onMoved;
    const auto remover = m_remover;
    const auto starter = m_dragStarter;

    auto* offer = new FileDragMimeData(url);
    const std::shared_ptr<const int> reads = offer->uriListReads();
    const Qt::DropAction result = starter(offer, snapshotImage(), Qt::CopyAction, Qt::CopyAction);
    if (self)
        self->m_pressed = false;

    if (!removeAfterDrop || result == Qt::IgnoreAction || !remover) {
        if (onMoved)
            onMoved();
        return;
    }
    // A target that agreed while the drag hovered may still refuse the drop, or take it and
    // never read it. One that reads the URL list after the drop has the file; reads while the
    // drag passed over it prove nothing. The file stays in the tray unless it arrived.
    const int readsWhileDragging = *reads;
    scheduler.after(kDeliveryWindow, [reads, readsWhileDragging, url, remover, onMoved] {
        if (*reads > readsWhileDragging)
            remover(url);
        if (onMoved)
            onMoved();
    });
}

Qt::DropAction FileDragView::execDrag(QMimeData* data, const QPixmap& image, Qt::DropActions offered,
                                      Qt::DropAction defaultAction)
{
    // Never deleted here: on X11 the target asks for the data only after exec() returns, and
    // the platform's drag keeps the QDrag (and with it the data) to answer, then deletes it.
    auto* drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(data);
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2) / image.devicePixelRatio());
    }
    return drag->exec(offered, defaultAction);
}
