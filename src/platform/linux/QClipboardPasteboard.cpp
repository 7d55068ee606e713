#include "platform/linux/QClipboardPasteboard.h"

#include "core/MainThread.h"
#include "platform/linux/X11SelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {
QClipboard* applicationClipboard()
{
    // Without a GUI application (a command-line tool, a GUI-less test) there is no clipboard.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
} // namespace

QClipboardPasteboard::QClipboardPasteboard(QClipboard* clipboard, QObject* parent)
    : QObject(parent), m_clipboard(clipboard ? clipboard : applicationClipboard())
{
    if (!m_clipboard)
        return;
    connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        // The primary selection changes with every text selection; it is not the clipboard.
        if (mode != QClipboard::Clipboard)
            return;
        ++m_changeCount;
        m_changeWatchers.forEach([](const std::function<void()>& onChange) { onChange(); });
    });
}

QClipboardPasteboard::~QClipboardPasteboard() = default;

Subscription QClipboardPasteboard::watchChanges(std::function<void()> onChange)
{
    // Every change is reported; without a clipboard there are none.
    return m_changeWatchers.add(std::move(onChange));
}

void QClipboardPasteboard::read(ContentHandler done, const QStringList& stopAt)
{
    // While this program owns the clipboard its content is right here, and is read as written:
    // asked through the X server, Qt would also offer a URL list as text.
    if (m_clipboard && onX11() && !m_clipboard->ownsClipboard()) {
        if (!m_reader)
            m_reader = std::make_unique<X11SelectionReader>();
        m_reader->read(this, stopAt, std::move(done));
        return;
    }
    // Handed back later all the same, as every other read is.
    runOnMainThread(this, [done = std::move(done), content = inProcessContent(stopAt)] { done(content); });
}

PasteboardContent QClipboardPasteboard::inProcessContent(const QStringList& stopAt) const
{
    PasteboardContent content;
    const QMimeData* data = m_clipboard ? m_clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data)
        return content;
    content.types = data->formats();
    if (std::any_of(stopAt.begin(), stopAt.end(), [&](const QString& type) { return content.types.contains(type); }))
        return content;
    // Text only from a text format, never the text Qt derives from a URL list.
    if (data->hasFormat(QStringLiteral("text/plain")))
        content.text = data->text();
    if (content.text && !content.text->trimmed().isEmpty())
        return content;
    if (data->hasImage())
        content.image = qvariant_cast<QImage>(data->imageData());
    else if (data->hasFormat(QStringLiteral("image/png")))
        content.image = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    return content;
}

void QClipboardPasteboard::write(std::unique_ptr<QMimeData> data)
{
    if (m_clipboard)
        m_clipboard->setMimeData(data.release(), QClipboard::Clipboard);
}
