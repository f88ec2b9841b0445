#pragma once

#include <QString>

class QNetworkAccessManager;
class QWidget;

// The proxy settings both executables share through Software\KVO\Platform.
// The password is not a settings value: it lives in the system keychain.
struct TProxySettings
{
    QString ProxyAddr;
    int ProxyPort = 0;
    bool UseProxy = false;
    QString ProxyUser;
    QString ProxyPassword;
    bool FromRegistry = false;
    // False when a saved user's password could not be read (no keychain):
    // the first proxy challenge then asks for it instead of failing.
    bool PasswordKnown = true;
};

// The one set of settings of this process.
TProxySettings &ProxySettings();

// Reads the saved settings, else detects the system proxy. Called once at
// start, before any network client is configured.
void LoadProxySettings();

// Writes the settings after OK in the setup dialog; the port is stored as
// typed. The password goes to the keychain (or is kept for this run only).
void SaveProxySettings(const TProxySettings &settings, const QString &portText);

// Runs "Proxy Server Setup" modally; true after OK (settings changed and saved).
bool ShowProxySetup(QWidget *parent = nullptr);

// Points the manager at the proxy (or at none) and lets the user correct
// rejected proxy credentials through the setup dialog.
void ApplyProxySettings(QNetworkAccessManager &manager);
