#pragma once

#include <QImage>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

/// The desktop's clipboard, as the clipboard history sees it: a change counter, the formats of
/// the current content, its text or image, and one way to replace it.
///
/// Only the explicit clipboard is covered; the X11 primary selection, which changes with every
/// text selection, is never counted or read.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    /// Grows with every change of the content, changes made through `write` included; only
    /// differences mean anything.
    virtual qint64 changeCount() const = 0;
    /// The formats (MIME types and other target names) the current content is offered in.
    virtual QStringList types() const = 0;
    /// The content's plain text; none when it holds no text.
    virtual std::optional<QString> string() const = 0;
    /// The content's image; a null image when it holds none that can be decoded.
    virtual QImage image() const = 0;
    /// Replaces the content with `data` as one change; `changeCount` already counts it on return.
    virtual void write(std::unique_ptr<QMimeData> data) = 0;
};
