#include "core/ScaledImageRead.h"

#include <QImageReader>

#include <vector>

namespace ScaledImageRead {
namespace {

bool isOneBit(QImage::Format format) { return format == QImage::Format_Mono || format == QImage::Format_MonoLSB; }

/// The premultiplied colour of palette entry `index`; a missing entry counts as black or white.
QRgb premultipliedEntry(const QImage& image, int index)
{
    const QList<QRgb> table = image.colorTable();
    if (index < table.size())
        return qPremultiply(table[index]);
    return index == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

int mix(int zero, int one, quint64 ones, quint64 total)
{
    return int((quint64(zero) * (total - ones) + quint64(one) * ones + total / 2) / total);
}

} // namespace

bool scalesWrongly(QImageReader& reader)
{
    // WORKAROUND: Qt 6.4's PNG decoder, asked for a scaled size of a 1-bit palette image (line
    // art, QR codes, scanned pages), returns a picture that is not the image's: it comes out black.
    return reader.format() == "png" && isOneBit(reader.imageFormat());
}

QImage read(QImageReader& reader, QSize size)
{
    if (!size.isValid() || size.isEmpty() || !scalesWrongly(reader)) {
        if (size.isValid() && !size.isEmpty())
            reader.setScaledSize(size);
        return reader.read();
    }
    const QImage image = reader.read();
    if (image.isNull())
        return image;
    // The picture comes turned as the file says; the size asked for is in the file's orientation.
    if (reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    if (!isOneBit(image.format()) || size.width() > image.width() || size.height() > image.height())
        return image;
    return reduceOneBit(image, size);
}

QImage reduceOneBit(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty() || size.width() > image.width() || size.height() > image.height())
        return {};
    const bool lsb = image.format() == QImage::Format_MonoLSB;
    const QRgb zero = premultipliedEntry(image, 0);
    const QRgb one = premultipliedEntry(image, 1);
    // Which column of the result each source column falls in.
    std::vector<int> column(size_t(image.width()));
    for (int x = 0; x < image.width(); ++x)
        column[size_t(x)] = int(qint64(x) * size.width() / image.width());
    std::vector<quint64> ones(size_t(size.width()));
    std::vector<quint64> totals(size_t(size.width()));

    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    int sourceRow = 0;
    for (int y = 0; y < size.height(); ++y) {
        std::fill(ones.begin(), ones.end(), 0);
        std::fill(totals.begin(), totals.end(), 0);
        const int rowEnd = int(qint64(y + 1) * image.height() / size.height());
        for (; sourceRow < rowEnd; ++sourceRow) {
            const uchar* line = image.constScanLine(sourceRow);
            for (int x = 0; x < image.width(); ++x) {
                const int bit = lsb ? (line[x >> 3] >> (x & 7)) & 1 : (line[x >> 3] >> (7 - (x & 7))) & 1;
                ones[size_t(column[size_t(x)])] += quint64(bit);
                ++totals[size_t(column[size_t(x)])];
            }
        }
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint64 n = ones[size_t(x)], total = totals[size_t(x)];
            out[x] = qRgba(mix(qRed(zero), qRed(one), n, total), mix(qGreen(zero), qGreen(one), n, total),
                           mix(qBlue(zero), qBlue(one), n, total), mix(qAlpha(zero), qAlpha(one), n, total));
        }
    }
    return result;
}

} // namespace ScaledImageRead
