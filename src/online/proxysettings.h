#pragma once

#include "online/proxysecret.h"

#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class TProxyAuthorization;
class TUserMessages;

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

// One process's proxy settings and the store of its password. The program
// creates one at start and hands it to whatever opens connections; tests
// create their own.
class TProxyConfig
{
public:
    // Without a store the password is kept in the system keychain.
    explicit TProxyConfig(std::unique_ptr<TSecretStore> secrets = nullptr);
    ~TProxyConfig();
    TProxyConfig(const TProxyConfig &) = delete;
    TProxyConfig &operator=(const TProxyConfig &) = delete;

    TProxySettings &settings() { return settings_; }
    const TProxySettings &settings() const { return settings_; }
    TSecretStore &secrets() { return *secrets_; }
    TProxyAuthorization &authorization() { return *authorization_; }
    // Where rejections and failed detections are shown; standard error until
    // the program hands in its presenter.
    TUserMessages &messages() const { return *messages_; }
    void setMessages(TUserMessages &messages) { messages_ = &messages; }

    // Reads the saved settings, else detects the system proxy. Called once
    // at start, before any network client is configured.
    void Load();
    // Writes the settings after OK in the setup dialog; the port is stored as
    // typed. The password goes to the keychain (or is kept for this run only).
    void Save(const TProxySettings &settings, const QString &portText);
    // Points the manager at the proxy (or at none) and lets the user correct
    // rejected proxy credentials through the credentials prompt.
    void Apply(QNetworkAccessManager &manager);

    // Asked when a proxy rejects the credentials: true when the user gave
    // (and saved) new ones. Without one a rejection ends the request.
    using CredentialsPrompt = std::function<bool()>;
    void setCredentialsPrompt(CredentialsPrompt prompt) { prompt_ = std::move(prompt); }
    bool AskCredentials() const { return prompt_ && prompt_(); }

private:
    TProxySettings settings_;
    std::unique_ptr<TSecretStore> secrets_;
    std::unique_ptr<TProxyAuthorization> authorization_;
    CredentialsPrompt prompt_;
    std::unique_ptr<TUserMessages> ownMessages_;
    TUserMessages *messages_;
};
