#include "online/proxyauth.h"

#include "base/messages.h"
#include "online/proxysettings.h"

#include <QApplication>
#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

TProxyAuthorization &TProxyAuthorization::instance()
{
    static TProxyAuthorization auth;
    return auth;
}

void TProxyAuthorization::attach(QNetworkAccessManager &manager)
{
    connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &TProxyAuthorization::ClientProxyAuthorization, Qt::UniqueConnection);
    idHttp_ = &manager;
}

void TProxyAuthorization::ClientProxyAuthorization(const QNetworkProxy &, QAuthenticator *authenticator)
{
    QNetworkAccessManager *client = qobject_cast<QNetworkAccessManager *>(sender());
    if (!client)
        client = idHttp_;
    // Without a keychain the password was never given in this run: ask for
    // it rather than report a rejection that did not happen.
    if (ProxySettings().PasswordKnown)
        ShowError(QStringLiteral("The proxy server did not authenticate this user name and password"));
    if (!ShowProxySetup(QApplication::activeWindow()))
        return;
    if (client)
        ApplyProxySettings(*client);
    authenticator->setUser(ProxySettings().ProxyUser);
    authenticator->setPassword(ProxySettings().ProxyPassword);
}
