#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

/// What a tray row's drag area shows: the thumbnail (or the file's icon), the name and the size
/// text, painted as plain text. It takes no mouse event: the drag area around it takes them all.
class FileRowContent : public QWidget {
    Q_OBJECT
public:
    explicit FileRowContent(QWidget* parent = nullptr);

    void setName(const QString& name);
    void setSizeText(const QString& text);
    /// Asked at every paint: the tray's thumbnail for the entry, or a null image.
    void setThumbnailSource(std::function<QImage()> source) { m_thumbnail = std::move(source); }
    /// The stand-in while there is no thumbnail.
    void setIcon(const QIcon& icon) { m_icon = icon; update(); }

    QString name() const { return m_name; }
    QString sizeText() const { return m_sizeText; }
    /// The name as cut to one line at the width now.
    QString shownName() const;
    QRectF thumbnailRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textRect() const;

    QString m_name;
    QString m_sizeText;
    std::function<QImage()> m_thumbnail;
    QIcon m_icon;
};
