#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

/// HTTP GET of small bodies.
class HttpClient {
public:
    using Completion = std::function<void(std::optional<QByteArray>)>;

    virtual ~HttpClient() = default;

    /// Fetches `url` (http or https only) and hands the body to `done` on the main thread, never
    /// before `get` returns. A transport error, a refused address, no data for `timeoutSeconds`,
    /// or a body longer than `maxBytes` gives nothing; the status code is not examined. `done`
    /// is not called once `context` is destroyed.
    virtual void get(const QUrl& url, double timeoutSeconds, qint64 maxBytes, QObject* context, Completion done) = 0;
};
