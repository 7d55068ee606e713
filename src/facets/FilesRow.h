#pragma once

#include "controllers/ShelfItem.h"
#include "core/Animated.h"

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <functional>

class FileDragView;
class FileRowContent;
class LabelButton;
class Scheduler;

/// One entry of the file tray: a drag area (thumbnail, name, size) that only drags the file
/// out, a copy button and a remove button. Resting on the row expands it under a spring with a
/// 150-point preview on a faint tile; the expansion itself lives in the island model, so the row
/// only reports the pointer and follows what it is told.
class FilesRow : public QWidget {
    Q_OBJECT
public:
    FilesRow(const ShelfItem& item, Scheduler& scheduler, QWidget* parent = nullptr);

    const ShelfItem& item() const { return m_item; }
    FileDragView* dragArea() const { return m_dragArea; }
    FileRowContent* content() const { return m_content; }
    LabelButton* copyButton() const { return m_copy; }
    LabelButton* removeButton() const { return m_remove; }

    void setSizeText(const QString& text);
    void setThumbnailSource(std::function<QImage()> source);
    void setPreviewSource(std::function<QImage()> source) { m_preview = std::move(source); }
    /// Shows the copied checkmark on the copy button, or the copy symbol.
    void setCopied(bool copied);
    bool isCopied() const { return m_copied; }

    /// Expands or collapses with the animation of the change being made now.
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    /// 0 collapsed … 1 expanded, as drawn now.
    double expandProgress() const { return m_progress.value(); }
    /// Whether the expansion has come to rest.
    bool isSettled() const { return m_progress.isSettled(); }

    /// The height now, while the spring moves, and the height it moves to.
    double currentHeight() const;
    double targetHeight() const;
    static double collapsedHeight();
    static double expandedHeight();
    /// Where the preview box lies now, in row coordinates.
    QRectF previewRect() const;
    /// Whether the box shows the tray's preview (else the file's icon).
    bool showsPreviewImage() const;

    /// The pointer came onto or left the row.
    std::function<void()> onEnter;
    std::function<void()> onLeave;
    /// Each frame of the expansion, after the row placed its children.
    std::function<void()> onResize;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();
    void frame();

    ShelfItem m_item;
    FileDragView* m_dragArea;
    FileRowContent* m_content;
    LabelButton* m_copy;
    LabelButton* m_remove;
    QIcon m_icon;
    std::function<QImage()> m_preview;
    Animated<double> m_progress;
    bool m_expanded = false;
    bool m_copied = false;
};
