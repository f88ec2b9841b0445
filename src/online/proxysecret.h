#pragma once

#include <QString>
#include <memory>
#include <optional>

// Where the proxy password is kept. Never in the settings file: the system
// keychain when there is one, otherwise nowhere (the user is asked when a
// proxy wants it and the answer is kept for the run only).
class TSecretStore
{
public:
    virtual ~TSecretStore() = default;
    // nullopt when no keychain could be reached (as opposed to "no entry").
    virtual std::optional<QString> read(const QString &key) = 0;
    virtual bool write(const QString &key, const QString &secret) = 0;
    virtual bool remove(const QString &key) = 0;
};

// The system keychain through QtKeychain, service "KVO Platform".
class TKeychainStore : public TSecretStore
{
public:
    std::optional<QString> read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    bool remove(const QString &key) override;
};
