#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

/// A tiny HTTP/1.1 server on 127.0.0.1 for tests: answers GET requests from a table keyed by the
/// request target (path and query exactly as sent), records every target, and can stall a
/// route (headers sent, then silence) or send a body without a length.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        QByteArray body;
        int status = 200;
        /// Sends the headers and part of the body, then nothing more while the connection stays open.
        bool stall = false;
        /// Leaves out Content-Length and ends the body by closing the connection.
        bool withoutLength = false;
        /// Sets a Location header (for redirects).
        QByteArray location;
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    bool listen();
    /// "http://127.0.0.1:<port>"
    QUrl base() const;

    void route(const QString& target, Response response);
    /// Answers `target` with status 200 and `body`.
    void route(const QString& target, const QByteArray& body) { route(target, Response{body, 200, false, false, {}}); }
    QStringList requests() const { return m_requests; }

private:
    void onConnection();
    void answer(QTcpSocket* socket, const QString& target);

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QStringList m_requests;
};
