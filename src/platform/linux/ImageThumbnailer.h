#pragma once

#include "platform/Thumbnailer.h"

#include <functional>

class QThreadPool;

/// Thumbnails of image files (any format Qt reads, and SVG), decoded on a worker thread with the
/// orientation applied and the decoder's memory bounded. Other files get none; their views show
/// the file-type icon instead. Nothing but the file itself is ever read: it must be a regular
/// file, is opened without waiting and read up to a bound, and an SVG that refers to anything
/// outside itself gets no thumbnail. At the program's end a thumbnail still being made is abandoned
/// (see `WorkerPool`).
class ImageThumbnailer : public Thumbnailer {
public:
    /// `pool` for tests; the default is one that lives as long as the process.
    explicit ImageThumbnailer(QThreadPool* pool = nullptr);

    void request(const QString& path, int pixelSide, QObject* context, Done done) override;

    /// Tells a thumbnail under way to give up; may be empty.
    using StopRequest = std::function<bool()>;

    /// The work itself, for any thread: a null image for anything but a readable regular image
    /// file, and for one whose decoding `stopRequested` cut short.
    static QImage makeThumbnail(const QString& path, int pixelSide, const StopRequest& stopRequested = {});

private:
    QThreadPool* m_pool;
};
