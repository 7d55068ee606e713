/*
 * Serves canned HTTP responses over loopback TCP. Each accepted socket buffers bytes until the
 * blank line that ends the request headers, then takes the target from the request line. answer()
 * records the target and looks it up in the route table, and a target with no route gets a 404
 * "not here".
 */
#include "support/LoopbackHttpServer.h"

#include <QTcpSocket>

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

// Port 0 lets the system pick a free port, which base() reports afterwards.
bool LoopbackHttpServer::listen() { return m_server.listen(QHostAddress::LocalHost, 0); }

QUrl LoopbackHttpServer::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void LoopbackHttpServer::route(const QString& target, Response response) { m_routes.insert(target, response); }

void LoopbackHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Each socket gets its own buffer, which is freed when that socket disconnects.
        auto* buffer = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // The second space-separated field is the target, so "GET /a?b=1 HTTP/1.1" gives
            // "/a?b=1", and a line with one field gives an empty target. Any request body is
            // dropped when the buffer is cleared.
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            answer(socket, requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString());
        });
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const QString& target)
{
    m_requests.append(target);
    const Response response = m_routes.value(target, Response{QByteArray("not here"), 404, false, false, {}});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    if (!response.withoutLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!response.location.isEmpty())
        head += "Location: " + response.location + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (response.stall) {
        // Sends half the body, for example 5 bytes of a 10-byte body, and never disconnects, so
        // the client sees a connection that stays silent.
        socket->write(response.body.left(response.body.size() / 2));
        return; // keep the connection open and silent
    }
    socket->write(response.body);
    socket->disconnectFromHost();
}
