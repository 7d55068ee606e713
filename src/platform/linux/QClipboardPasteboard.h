#pragma once

#include "core/ObserverList.h"
#include "platform/Pasteboard.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QClipboard;
class X11SelectionReader;

/// The pasteboard over the application's `QClipboard`, in its Clipboard mode only.
///
/// Qt has no change count, so this keeps one: it grows by one with every `changed` signal for the
/// Clipboard mode. Qt reports the application's own `setMimeData` synchronously and ignores the X
/// server's echo of it, so a write is counted exactly once, before `write` returns. On X11, Qt
/// learns of other programs' copies from the X server without asking them anything.
///
/// Reading another program's content means asking that program, and Qt would wait for its
/// answer on the main thread, so on X11 the content is read by an `X11SelectionReader` instead.
/// This program's own content is read as it was written, so a file URL it copied is never taken
/// for text (Qt's X11 clipboard offers a URL list as "text/plain" too).
/// On other platforms Qt's clipboard lives in this process and is read as it is. Writing stays
/// with Qt: this program then owns the clipboard and waits for nobody.
class QClipboardPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    /// Uses the application's clipboard unless another is given; without a GUI application it
    /// stays empty and ignores writes.
    explicit QClipboardPasteboard(QClipboard* clipboard = nullptr, QObject* parent = nullptr);
    ~QClipboardPasteboard() override;

    qint64 changeCount() const override { return m_changeCount; }
    Subscription watchChanges(std::function<void()> onChange) override;
    void read(ContentHandler done, const QStringList& stopAt = {}) override;
    void write(std::unique_ptr<QMimeData> data) override;

private:
    PasteboardContent inProcessContent(const QStringList& stopAt) const;

    QPointer<QClipboard> m_clipboard;
    qint64 m_changeCount = 0;
    ObserverList<std::function<void()>> m_changeWatchers;
    std::unique_ptr<X11SelectionReader> m_reader;
};
