#include "online/proxysettings.h"

#include "base/messages.h"
#include "base/settings.h"
#include "online/proxyauth.h"
#include "online/proxydetect.h"
#include "online/proxysecret.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

namespace {
// The keychain entry has the name the settings value had.
const QString kPasswordKey = QString::fromLatin1(keys::ProxyPassword);
}  // namespace

TProxyConfig::TProxyConfig(std::unique_ptr<TSecretStore> secrets)
    : secrets_(secrets ? std::move(secrets) : std::make_unique<TKeychainStore>()),
      authorization_(std::make_unique<TProxyAuthorization>(*this)),
      ownMessages_(std::make_unique<TStderrMessages>()),
      messages_(ownMessages_.get())
{
}

TProxyConfig::~TProxyConfig() = default;

void TProxyConfig::Load()
{
    TProxySettings &s = settings_;
    try {
        const settings::TStoredProxy stored = settings::ReadProxy();
        if (!stored.readable)
            return;
        if (stored.saved) {
            TProxySettings loaded;
            loaded.ProxyAddr = stored.addr;
            loaded.ProxyPort = stored.port;
            loaded.UseProxy = stored.useProxy;
            loaded.ProxyUser = stored.user;
            if (stored.hasLegacyPassword) {
                // A clear-text password written by an older release moves to
                // the keychain; it stays only where no keychain can take it.
                loaded.ProxyPassword = stored.legacyPassword;
                if (secrets_->write(kPasswordKey, loaded.ProxyPassword))
                    settings::ProxyPassword.remove();
            } else if (!loaded.ProxyUser.isEmpty()) {
                const std::optional<QString> secret = secrets_->read(kPasswordKey);
                loaded.PasswordKnown = secret.has_value();
                loaded.ProxyPassword = secret.value_or(QString());
            }
            loaded.FromRegistry = true;
            s = loaded;
        } else {
            const TDetectedProxy found = DetectProxy();
            s.ProxyAddr = found.host;
            s.ProxyPort = found.port;
            s.UseProxy = found.enabled;
            s.ProxyUser.clear();
            s.ProxyPassword.clear();
            s.PasswordKnown = true;
            s.FromRegistry = false;
        }
    } catch (...) {
        // Unreadable settings keep the defaults.
    }
}

void TProxyConfig::Save(const TProxySettings &settings, const QString &portText)
{
    TProxySettings &s = settings_;
    s = settings;
    s.PasswordKnown = true;
    s.FromRegistry = true;
    settings::WriteProxy(s.ProxyAddr, s.UseProxy, portText, s.ProxyUser);
    if (s.ProxyPassword.isEmpty())
        secrets_->remove(kPasswordKey);
    else
        secrets_->write(kPasswordKey, s.ProxyPassword);  // failing: kept for this run only
}

void TProxyConfig::Apply(QNetworkAccessManager &manager)
{
    authorization_->attach(manager);
    const TProxySettings &s = settings_;
    if (s.UseProxy)
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, s.ProxyAddr, quint16(qBound(0, s.ProxyPort, 65535)),
                                       s.ProxyUser, s.ProxyPassword));
    else
        manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}
