#pragma once

#include <QString>

#include <memory>
#include <optional>

// Where SMTP passwords are kept: the system keychain, never a file. Keys are
// made from server and user name, so every family product finds the same one.
class TPasswordVault
{
public:
    virtual ~TPasswordVault() = default;
    // Nothing, when the keychain has no such entry or cannot be reached.
    virtual std::optional<QString> read(const QString &key) = 0;
    // False when the keychain cannot keep it.
    virtual bool write(const QString &key, const QString &password) = 0;
    virtual void remove(const QString &key) = 0;
};

QString VaultKey(const QString &server, const QString &user);

// The desktop's keychain (Secret Service, KWallet, ...) through QtKeychain;
// never falls back to a clear-text file.
std::unique_ptr<TPasswordVault> MakeSystemVault();

// Passwords typed while no keychain could keep them: remembered for this run
// only, in memory.
class TSessionPasswords
{
public:
    static std::optional<QString> get(const QString &key);
    static void put(const QString &key, const QString &password);
    static void forget(const QString &key);
};
