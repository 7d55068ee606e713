#include "platform/fake/FakePasteboard.h"

void FakePasteboard::copyText(const QString& text, const QStringList& extraFormats)
{
    copy(QStringList{QStringLiteral("text/plain")} + extraFormats, text);
}

void FakePasteboard::copyImage(const QImage& image, const QStringList& extraFormats)
{
    copy(QStringList{QStringLiteral("image/png")} + extraFormats, std::nullopt, image);
}

void FakePasteboard::copy(const QStringList& formats, std::optional<QString> text, const QImage& image)
{
    m_formats = formats;
    m_text = std::move(text);
    m_image = image;
    ++m_changeCount;
}

std::optional<QString> FakePasteboard::string() const
{
    ++m_reads;
    return m_text;
}

QImage FakePasteboard::image() const
{
    ++m_reads;
    return m_image;
}

void FakePasteboard::write(std::unique_ptr<QMimeData> data)
{
    Written written;
    written.formats = data->formats();
    if (data->hasText())
        written.text = data->text();
    if (data->hasImage())
        written.image = qvariant_cast<QImage>(data->imageData());
    for (const QString& format : written.formats)
        written.data.insert(format, data->data(format));
    m_written.push_back(written);
    m_formats = written.formats;
    m_text = written.text;
    m_image = written.image;
    // The in-process clipboard reports its own write at once, as the real one does.
    ++m_changeCount;
}
