#pragma once

#include "platform/HttpClient.h"

#include <QNetworkAccessManager>
#include <QObject>

/// HTTP GET through Qt's network stack. Only http and https addresses are fetched, redirects
/// are followed only to https or from http to http, and a body is dropped as soon as it grows
/// past the limit.
class NetworkHttpClient : public QObject, public HttpClient {
    Q_OBJECT
public:
    explicit NetworkHttpClient(QObject* parent = nullptr);

    void get(const QUrl& url, double timeoutSeconds, qint64 maxBytes, QObject* context, Completion done) override;

private:
    QNetworkAccessManager m_manager;
};
