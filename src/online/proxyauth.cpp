#include "online/proxyauth.h"

#include "base/messages.h"
#include "online/proxysettings.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

TProxyAuthorization::TProxyAuthorization(TProxyConfig &config) : config_(config) {}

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
    if (config_.settings().PasswordKnown)
        ShowError(config_.messages(), QStringLiteral("The proxy server did not authenticate this user name and password"));
    if (!config_.AskCredentials())
        return;
    if (client)
        config_.Apply(*client);
    authenticator->setUser(config_.settings().ProxyUser);
    authenticator->setPassword(config_.settings().ProxyPassword);
}
