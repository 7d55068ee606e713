#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

/// Makes small pictures of files without blocking the main thread.
class Thumbnailer {
public:
    using Done = std::function<void(QImage)>;

    virtual ~Thumbnailer() = default;

    /// Makes an image of the file that fits a square of `pixelSide` pixels. `done` runs later on
    /// the main thread, unless `context` is gone by then, with a null image when none can be made.
    virtual void request(const QString& path, int pixelSide, QObject* context, Done done) = 0;
};
