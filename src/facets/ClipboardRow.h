#pragma once

#include "controllers/ClipItem.h"

#include <QWidget>

#include <functional>

/// One entry of the clipboard history: its kind badge, a one-line preview and, while it is the
/// copied one, "Copied ✓" on a green tint. A click (press and release inside) picks it.
class ClipboardRow : public QWidget {
    Q_OBJECT
public:
    explicit ClipboardRow(const ClipItem& item, QWidget* parent = nullptr);

    void setItem(const ClipItem& item);
    const ClipItem& item() const { return m_item; }
    void setCopied(bool copied);
    bool isCopied() const { return m_copied; }

    /// The text the preview shows, as cut to fit the row's width now.
    QString shownPreview() const;
    /// The square the badge fills, in row coordinates.
    QRectF badgeRect() const;

    /// The row's height, the same for every entry.
    static double rowHeight(const QWidget* widget);

    /// Called with the entry on a click.
    std::function<void(const ClipItem&)> onPick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintBadge(QPainter& painter, const QRectF& rect);
    QRectF previewRect() const;
    double markWidth() const;

    ClipItem m_item;
    bool m_copied = false;
    bool m_pressed = false;
};
