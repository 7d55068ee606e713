#pragma once

#include <QByteArray>

namespace SelfContainedSvg {

/// Whether the image format a reader names is SVG, plain or compressed.
bool isSvgFormat(const QByteArray& format);

/// Whether the SVG document draws only from itself. A renderer would open any file or URL an
/// `href` names (an image on a FIFO blocks it for ever, and any local file can be read): only
/// fragments and `data:` URLs are allowed. A document that does not parse, or comes compressed,
/// is not looked into and counts as referring outside.
bool refersOnlyToItself(const QByteArray& svg);

} // namespace SelfContainedSvg
