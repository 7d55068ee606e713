#pragma once

#include "core/Subscription.h"

#include <QImage>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

/// One reading of the clipboard's content.
struct PasteboardContent {
    /// The formats (MIME types and other target names) the content is offered in.
    QStringList types;
    /// The content's plain text, taken from a text format only; none when it offers none.
    std::optional<QString> text;
    /// The content's image; a null image when it holds none that can be decoded, and when it
    /// was not needed (see `Pasteboard::read`).
    QImage image;
};

/// The desktop's clipboard, as the clipboard history sees it: a change counter, a way to be told
/// of changes, a reading of the current content that never waits on the caller's thread, and one
/// way to replace the content.
///
/// Only the explicit clipboard is covered; the X11 primary selection, which changes with every
/// text selection, is never counted or read.
class Pasteboard {
public:
    /// Called on the main thread with the content, or with none when the clipboard's owner did
    /// not answer in time (or the read was abandoned).
    using ContentHandler = std::function<void(std::optional<PasteboardContent>)>;

    virtual ~Pasteboard() = default;

    /// Grows with every change of the content, changes made through `write` included; only
    /// differences mean anything.
    virtual qint64 changeCount() const = 0;

    /// Has `onChange` called on the main thread after every change `changeCount` counts, until the
    /// returned handle is released. The handle is inactive when this pasteboard cannot report
    /// changes: its change count must then be polled.
    [[nodiscard]] virtual Subscription watchChanges(std::function<void()> onChange) = 0;

    /// Reads the current content without ever waiting on the calling thread for the program that
    /// owns it, and hands it to `done` on the main thread (possibly before `read` returns). The
    /// formats come first: content offered in any format of `stopAt` is read no further, so what
    /// such a format marks never reaches this program. The image is read only when the text is
    /// missing or holds nothing but white space.
    virtual void read(ContentHandler done, const QStringList& stopAt = {}) = 0;

    /// Replaces the content with `data` as one change; `changeCount` already counts it on return.
    virtual void write(std::unique_ptr<QMimeData> data) = 0;
};
