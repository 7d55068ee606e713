/*
 * Fetches a web address with one GET and hands the body, or nothing, to a completion. `get`
 * refuses non-web addresses before sending anything, then wires three reply signals: redirects are
 * vetted one by one, download progress aborts a body that outgrows `maxBytes`, and `finished`
 * decides the result. The shared `tooLarge` flag tells `finished` that an abort came from the size
 * limit.
 */
#include "platform/linux/NetworkHttpClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

/// True when a whole answer arrived, whatever its status code: the body still counts.
bool answered(QNetworkReply::NetworkError error)
{
    // The two ranges are the errors Qt derives from the server's status line; a refused
    // connection, a time-out or an abort falls outside them and counts as no answer.
    const int code = int(error);
    const bool statusError = (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
                             (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
    return error == QNetworkReply::NoError || statusError;
}

} // namespace

NetworkHttpClient::NetworkHttpClient(QObject* parent) : QObject(parent) {}

void NetworkHttpClient::get(const QUrl& url, double timeoutSeconds, qint64 maxBytes, QObject* context,
                            Completion done)
{
    QPointer<QObject> guard(context);
    // The completion is dropped, not called, once `context` has been destroyed.
    auto finish = [guard, done = std::move(done)](std::optional<QByteArray> body) {
        if (guard)
            done(std::move(body));
    };
    if (!isWebScheme(url)) {
        // Queued, so even a refusal reaches the completion after `get` has returned.
        QMetaObject::invokeMethod(this, [finish] { finish(std::nullopt); }, Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    // An idle time-out: a server that stops sending for this long ends the request.
    const double ms = std::isfinite(timeoutSeconds) ? std::clamp(timeoutSeconds * 1000.0, 1.0, 3600000.0) : 8000.0;
    request.setTransferTimeout(int(ms));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = m_manager.get(request);

    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::redirected, reply, [reply, from = url](const QUrl& target) {
        const QString scheme = target.scheme().toLower();
        // Judged against the first address, not the previous hop: an https start may only move to
        // https, an http start to http or https.
        const bool allowed = isWebScheme(target) &&
                             (scheme == QLatin1String("https") || from.scheme().toLower() == QLatin1String("http"));
        if (allowed)
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes, tooLarge](qint64 received, qint64 total) {
        // `total` is -1 while the size is unknown, so only bytes already received, or a declared
        // size, past the limit abort.
        if (received > maxBytes || total > maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, maxBytes, finish] {
        reply->deleteLater();
        if (*tooLarge || !answered(reply->error())) {
            finish(std::nullopt);
            return;
        }
        QByteArray body = reply->readAll();
        // Checked again on the whole body read, whatever the progress reports said.
        if (body.size() > maxBytes) {
            finish(std::nullopt);
            return;
        }
        finish(std::move(body));
    });
}
