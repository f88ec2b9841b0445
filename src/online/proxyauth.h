#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

class QAuthenticator;
class QNetworkProxy;
class TProxyConfig;

// Answers a proxy's 407 by letting the user correct the credentials through
// the configuration's prompt; the request is retried with them, or fails
// after Cancel.
class TProxyAuthorization : public QObject
{
    Q_OBJECT
public:
    explicit TProxyAuthorization(TProxyConfig &config);

    void attach(QNetworkAccessManager &manager);
    QNetworkAccessManager *IdHttp() const { return idHttp_; }

public slots:
    void ClientProxyAuthorization(const QNetworkProxy &proxy, QAuthenticator *authenticator);

private:
    TProxyConfig &config_;
    QPointer<QNetworkAccessManager> idHttp_;
};
