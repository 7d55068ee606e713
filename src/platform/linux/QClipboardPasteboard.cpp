#include "platform/linux/QClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
QClipboard* applicationClipboard()
{
    // Without a GUI application (a command-line tool, a GUI-less test) there is no clipboard.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
} // namespace

QClipboardPasteboard::QClipboardPasteboard(QClipboard* clipboard, QObject* parent)
    : QObject(parent), m_clipboard(clipboard ? clipboard : applicationClipboard())
{
    if (!m_clipboard)
        return;
    connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        // The primary selection changes with every text selection; it is not the clipboard.
        if (mode == QClipboard::Clipboard)
            ++m_changeCount;
    });
}

const QMimeData* QClipboardPasteboard::content() const
{
    return m_clipboard ? m_clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

QStringList QClipboardPasteboard::types() const
{
    const QMimeData* data = content();
    return data ? data->formats() : QStringList{};
}

std::optional<QString> QClipboardPasteboard::string() const
{
    const QMimeData* data = content();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

QImage QClipboardPasteboard::image() const
{
    const QMimeData* data = content();
    if (!data || !data->hasImage())
        return {};
    return qvariant_cast<QImage>(data->imageData());
}

void QClipboardPasteboard::write(std::unique_ptr<QMimeData> data)
{
    if (m_clipboard)
        m_clipboard->setMimeData(data.release(), QClipboard::Clipboard);
}
