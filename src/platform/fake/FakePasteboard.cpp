/*
 * Copies from another application and the program's own writes both replace the stored formats,
 * text and image. Both then go through changed, which bumps the change count and calls the
 * watchers. A read either answers at once or waits in a queue until answerRead or failRead takes
 * the oldest entry.
 */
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
    changed();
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

Subscription FakePasteboard::watchChanges(std::function<void()> onChange)
{
    // When changes are not reported, this returns an empty subscription, so onChange is never
    // called and the caller has to poll changeCount.
    if (!m_reportsChanges)
        return {};
    return m_changeWatchers.add(std::move(onChange));
}

void FakePasteboard::read(ContentHandler done, const QStringList& stopAt)
{
    ++m_readRequests;
    if (m_holdsReads) {
        m_heldReads.push_back({std::move(done), stopAt});
        return;
    }
    done(content(stopAt));
}

void FakePasteboard::answerRead()
{
    if (m_heldReads.empty())
        return;
    HeldRead held = std::move(m_heldReads.front());
    m_heldReads.erase(m_heldReads.begin());
    held.done(content(held.stopAt));
}

void FakePasteboard::failRead()
{
    if (m_heldReads.empty())
        return;
    HeldRead held = std::move(m_heldReads.front());
    m_heldReads.erase(m_heldReads.begin());
    held.done(std::nullopt);
}

PasteboardContent FakePasteboard::content(const QStringList& stopAt) const
{
    PasteboardContent content;
    content.types = m_formats;
    // If any stopAt format is present, only the type list comes back and the text and image stay
    // unread; for example, stopAt image/png after copyImage returns types only.
    for (const QString& format : stopAt) {
        if (m_formats.contains(format))
            return content;
    }
    // Going through string() and image() counts each read, so readCount shows whether a read
    // stopped early.
    content.text = string();
    // The image is read only when there is no text or the text is only whitespace.
    if (!content.text || content.text->trimmed().isEmpty())
        content.image = image();
    return content;
}

void FakePasteboard::write(std::unique_ptr<QMimeData> data)
{
    Written written;
    written.formats = data->formats();
    // Text only from a text format, never the text Qt derives from a URL list.
    if (data->hasFormat(QStringLiteral("text/plain")))
        written.text = data->text();
    if (data->hasImage())
        written.image = qvariant_cast<QImage>(data->imageData());
    else if (data->hasFormat(QStringLiteral("image/png")))
        written.image = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    for (const QString& format : written.formats)
        written.data.insert(format, data->data(format));
    // m_written keeps every write in order, and lastWrite reads its back.
    m_written.push_back(written);
    m_formats = written.formats;
    m_text = written.text;
    m_image = written.image;
    // The in-process clipboard reports its own write at once, as the real one does.
    changed();
}

void FakePasteboard::changed()
{
    ++m_changeCount;
    m_changeWatchers.forEach([](const std::function<void()>& onChange) { onChange(); });
}
