#pragma once

#include <QObject>
#include <QPointer>

class QAuthenticator;
#include <QNetworkAccessManager>
class QNetworkProxy;

// Answers a proxy's 407 by letting the user correct the credentials in the
// setup dialog; the request is retried with them, or fails after Cancel.
class TProxyAuthorization : public QObject
{
    Q_OBJECT
public:
    static TProxyAuthorization &instance();

    void attach(QNetworkAccessManager &manager);
    QNetworkAccessManager *IdHttp() const { return idHttp_; }

public slots:
    void ClientProxyAuthorization(const QNetworkProxy &proxy, QAuthenticator *authenticator);

private:
    QPointer<QNetworkAccessManager> idHttp_;
};
