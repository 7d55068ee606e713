#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

/// `image` encoded as `format` ("PNG", "JPEG"); empty when it could not be encoded.
inline QByteArray encodedImage(const QImage& image, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {};
    return bytes;
}

/// A `width` x `height` picture of one colour, encoded as `format` ("PNG", "JPEG"); empty when it
/// could not be encoded.
inline QByteArray encodedImage(int width, int height, const char* format = "PNG", QColor fill = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return encodedImage(image, format);
}
