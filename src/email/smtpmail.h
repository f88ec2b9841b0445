#pragma once

#include "email/accountstore.h"
#include "email/emailbase.h"
#include "email/passwordvault.h"
#include "email/smtpsend.h"

#include <QList>
#include <QString>

// Raised by TSMTPEmail's constructor when the user declines to set up an
// account: the e-mail command then ends without a further message.
class ESMTPAbortSetup
{
};

// What the SMTP transport asks of the window it serves.
class TSmtpPrompts
{
public:
    virtual ~TSmtpPrompts() = default;
    // The account dialog on accounts (edited in place), opened on position
    // selected (-1: a new account). Returns the index of an account added,
    // else -1; finalIndex gets the list position when the dialog closed.
    virtual int EditAccounts(QList<TEmailAccount> &accounts, int selected, int &finalIndex) = 0;
    // The password dialog; retry after a refused login. False on Cancel.
    virtual bool AskPassword(bool retry, QString &user, QString &password) = 0;
    // An error box with Help to the e-mail account topic.
    virtual void ShowConnectionError(const QString &text) = 0;
    // The compose window's "From" list.
    virtual void SetFromItems(const QStringList &items, int selected) = 0;
    virtual int FromIndex() const = 0;
};

class TSMTPEmail : public TEmailBaseObject
{
public:
    // Loads the store (EInOutError when it exists but cannot be read), moves
    // passwords of older stores into the vault, and with no account runs the
    // first-use dialogue (EMovaraError "No SMTP e-mail accounts found.").
    TSMTPEmail(TUserMessages &messages, TSmtpPrompts &prompts, TAccountStore store, TPasswordVault *vault);

    // Writes the store back (EInOutError on failure). Call once, when the
    // window has closed.
    void SaveStore();

    void SetEditsSMTP(TEmailFields *fields);
    // Runs the account dialog; the index of an account added in it, or -1.
    int GetEmailAccount();
    // A choice in the "From" list makes that account the default.
    void FromChanged(int index);

    void ShowAddressBook(int) override {}
    bool SendEmail(const QString &preText, const QString &postText) override;

    const QList<TEmailAccount> &Accounts() const { return store_.accounts; }
    // Trusted certificates other than the system's (tests).
    void SetCaFile(const QString &file) { caFile_ = file; }

private:
    void fillFromList(int select = -2);
    QString password(const QString &key) const;
    // True when the keychain keeps it, false when only this run does.
    bool keepPassword(const QString &key, const QString &password);

    TSmtpPrompts &prompts_;
    TAccountStore store_;
    TPasswordVault *vault_;
    QList<int> fromAccounts_;  // account index of each "From" item
    QString caFile_;
};
