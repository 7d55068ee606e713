#pragma once

#include "platform/Thumbnailer.h"

#include <QList>
#include <QPointer>

/// Records thumbnail requests; a test completes them when and how it likes.
class FakeThumbnailer : public Thumbnailer {
public:
    struct Request {
        QString path;
        int pixelSide = 0;
        QPointer<QObject> context;
        Done done;
    };
    QList<Request> requests;

    void request(const QString& path, int pixelSide, QObject* context, Done done) override
    {
        requests.append({path, pixelSide, context, std::move(done)});
    }
    /// Completes the request at `index` (as the main thread would) and forgets it.
    void complete(int index, const QImage& image)
    {
        Request request = requests.takeAt(index);
        if (request.context && request.done)
            request.done(image);
    }
    int indexOf(const QString& path, int pixelSide) const
    {
        for (int i = 0; i < requests.size(); ++i)
            if (requests[i].path == path && requests[i].pixelSide == pixelSide)
                return i;
        return -1;
    }
};
