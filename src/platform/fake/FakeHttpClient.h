/*
 * Serves canned bodies by URL, records each requested address and timeout, and answers through a
 * queued call on the application object. A body larger than maxBytes is dropped, so the caller
 * gets no body. While holding is on, answers wait in order until releaseAll queues them all. A
 * completion whose context object has been destroyed is never called.
 */
#pragma once

#include "platform/HttpClient.h"

#include <QList>
#include <QMap>
#include <QCoreApplication>
#include <QPointer>

#include <vector>

/// An HTTP client serving bodies from a table. Requested addresses are recorded; answers are
/// delivered through the event loop like real ones, or held until the test releases them.
class FakeHttpClient : public HttpClient {
public:
    void serve(const QUrl& url, std::optional<QByteArray> body) { m_bodies.insert(url, std::move(body)); }

    void get(const QUrl& url, double timeoutSeconds, qint64 maxBytes, QObject* context, Completion done) override
    {
        requested.append(url);
        timeouts.append(timeoutSeconds);
        // A URL that was never served answers with no body.
        std::optional<QByteArray> body = m_bodies.value(url, std::nullopt);
        if (body && body->size() > maxBytes)
            body.reset();
        Pending pending{QPointer<QObject>(context), std::move(done), std::move(body)};
        if (m_holding) {
            m_pending.push_back(std::move(pending));
            return;
        }
        deliverLater(std::move(pending));
    }

    /// While holding, answers wait for `releaseAll`.
    void setHolding(bool holding) { m_holding = holding; }
    void releaseAll()
    {
        // The clear after the move guarantees an empty queue, because a moved-from vector's
        // contents are unspecified.
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto& p : pending)
            deliverLater(std::move(p));
    }
    int heldCount() const { return static_cast<int>(m_pending.size()); }

    QList<QUrl> requested;
    QList<double> timeouts;

private:
    struct Pending {
        QPointer<QObject> context;
        Completion done;
        std::optional<QByteArray> body;
    };

    static void deliverLater(Pending pending)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [pending = std::move(pending)] {
                if (pending.context)
                    pending.done(pending.body);
            },
            Qt::QueuedConnection);
    }

    QMap<QUrl, std::optional<QByteArray>> m_bodies;
    bool m_holding = false;
    std::vector<Pending> m_pending;
};
