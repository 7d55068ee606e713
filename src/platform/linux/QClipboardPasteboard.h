#pragma once

#include "platform/Pasteboard.h"

#include <QObject>
#include <QPointer>

class QClipboard;

/// The pasteboard over the application's `QClipboard`, in its Clipboard mode only.
///
/// Qt has no change count, so this keeps one: it grows by one with every `changed` signal for the
/// Clipboard mode. Qt reports the application's own `setMimeData` synchronously and ignores the X
/// server's echo of it, so a write is counted exactly once, before `write` returns.
///
/// Reading another client's content is a round trip to that client on the calling thread (Qt
/// waits a few seconds at most for an owner that does not answer).
class QClipboardPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    /// Uses the application's clipboard unless another is given; without a GUI application it
    /// stays empty and ignores writes.
    explicit QClipboardPasteboard(QClipboard* clipboard = nullptr, QObject* parent = nullptr);

    qint64 changeCount() const override { return m_changeCount; }
    QStringList types() const override;
    std::optional<QString> string() const override;
    QImage image() const override;
    void write(std::unique_ptr<QMimeData> data) override;

private:
    const QMimeData* content() const;

    QPointer<QClipboard> m_clipboard;
    qint64 m_changeCount = 0;
};
