#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <cstdlib>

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

/// A `width` x `height` PNG of one bit a pixel with a palette of two colours: the left half
/// `left`, the right half `right` (line art, QR codes and scanned pages come as such).
inline QByteArray oneBitPng(int width, int height, QColor left, QColor right)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({left.rgba(), right.rgba()});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? 0 : 1);
    return encodedImage(image);
}

/// Whether `pixel` is `expected` give or take what smoothing leaves.
inline bool nearColor(QRgb pixel, QColor expected, int tolerance = 24)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
           && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}
