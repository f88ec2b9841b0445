#include "online/proxysettings.h"

#include "online/proxyauth.h"
#include "online/proxydetect.h"
#include "online/proxysecret.h"
#include "online/proxysetupform.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSettings>

namespace {
const QString kPasswordKey = QStringLiteral("ProxyPassword");

bool toFlag(const QVariant &v)
{
    const QString s = v.toString().trimmed();
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toInt() != 0;
}
}  // namespace

TProxySettings &ProxySettings()
{
    static TProxySettings settings;
    return settings;
}

void LoadProxySettings()
{
    TProxySettings &s = ProxySettings();
    try {
        QSettings reg(QStringLiteral("KVO"), QStringLiteral("Platform"));
        if (reg.status() != QSettings::NoError)
            return;
        if (reg.contains(QStringLiteral("ProxyAddr"))) {
            TProxySettings loaded;
            loaded.ProxyAddr = reg.value(QStringLiteral("ProxyAddr")).toString();
            bool ok = false;
            const int port = reg.value(QStringLiteral("ProxyPort")).toString().trimmed().toInt(&ok);
            loaded.ProxyPort = ok ? port : 0;
            loaded.UseProxy = toFlag(reg.value(QStringLiteral("UseProxy")));
            loaded.ProxyUser = reg.value(QStringLiteral("ProxyUser")).toString();
            TSecretStore &store = TSecretStore::current();
            if (reg.contains(kPasswordKey)) {
                // A clear-text password written by an older release moves to
                // the keychain; it stays only where no keychain can take it.
                loaded.ProxyPassword = reg.value(kPasswordKey).toString();
                if (store.write(kPasswordKey, loaded.ProxyPassword))
                    reg.remove(kPasswordKey);
            } else if (!loaded.ProxyUser.isEmpty()) {
                const std::optional<QString> secret = store.read(kPasswordKey);
                loaded.PasswordKnown = secret.has_value();
                loaded.ProxyPassword = secret.value_or(QString());
            }
            loaded.FromRegistry = true;
            s = loaded;
        } else {
            const TDetectedProxy found = DetectProxy(false);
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

void SaveProxySettings(const TProxySettings &settings, const QString &portText)
{
    TProxySettings &s = ProxySettings();
    s = settings;
    s.PasswordKnown = true;
    s.FromRegistry = true;
    QSettings reg(QStringLiteral("KVO"), QStringLiteral("Platform"));
    reg.setValue(QStringLiteral("ProxyAddr"), s.ProxyAddr);
    reg.setValue(QStringLiteral("UseProxy"), s.UseProxy ? 1 : 0);
    reg.setValue(QStringLiteral("ProxyPort"), portText);
    reg.setValue(QStringLiteral("ProxyUser"), s.ProxyUser);
    reg.remove(kPasswordKey);
    reg.sync();
    TSecretStore &store = TSecretStore::current();
    if (s.ProxyPassword.isEmpty())
        store.remove(kPasswordKey);
    else
        store.write(kPasswordKey, s.ProxyPassword);  // failing: kept for this run only
}

bool ShowProxySetup(QWidget *parent)
{
    TProxySetupForm form(parent);
    return form.exec() == QDialog::Accepted;
}

void ApplyProxySettings(QNetworkAccessManager &manager)
{
    TProxyAuthorization::instance().attach(manager);
    const TProxySettings &s = ProxySettings();
    if (s.UseProxy)
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, s.ProxyAddr, quint16(qBound(0, s.ProxyPort, 65535)),
                                       s.ProxyUser, s.ProxyPassword));
    else
        manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}
