/*
 * Sends through an SMTP account chosen in the compose window's From list. The constructor loads
 * the account store, moves any password still in it to the keychain or this run's memory, and
 * opens the account dialog when there is no account. fromAccounts_ maps each From item back to a
 * store index, and fillFromList rebuilds it after every dialog. SendEmail builds the message and
 * server description from the chosen account, fetches or asks for the password, and calls
 * SendSmtpMessage. It retries once after a refused login and keeps a typed password only when the
 * server got past the login. SaveStore writes the accounts back without passwords.
 */
#include "email/smtpmail.h"

#include "base/errors.h"
#include "base/messages.h"
#include "email/addresses.h"

namespace {

// The same rule picks the key when passwords are moved, read and kept, so all three reach the same
// vault entry.
QString loginUser(const TEmailAccount &a)
{
    const QString user = a.userName.trimmed();
    return user.isEmpty() ? a.email.trimmed() : user;
}

}  // namespace

TSMTPEmail::TSMTPEmail(TUserMessages &messages, TSmtpPrompts &prompts, TAccountStore store, TPasswordVault *vault)
    : TEmailBaseObject(messages), prompts_(prompts), store_(std::move(store)), vault_(vault)
{
    store_.Load();
    if (!store_.damage.isEmpty())
        ShowWarning(messages_, store_.damage);
    // Older stores kept the password in the file: it moves to the keychain
    // (or, without one, to this run's memory) and the saved store drops it;
    // the older store loses it once saving is done.
    for (int i = 0; i < store_.accounts.size(); ++i) {
        TEmailAccount &a = store_.accounts[i];
        if (a.password.isEmpty())
            continue;
        // Only indexes whose password the keychain accepted are listed as moved; the in-memory
        // copy is cleared either way, so the saved store never holds it.
        if (keepPassword(VaultKey(a.server, loginUser(a)), a.password.trimmed()))
            store_.passwordsMoved << i;
        a.password.clear();
    }
    if (store_.accounts.isEmpty()) {
        ShowInformation(
            messages_,
            QStringLiteral(
                "A valid SMTP account was not found on this computer. However, one may be available.\r\r"
                "This e-mail feature sends through an SMTP mail server, the same server that Thunderbird, Evolution, "
                "KMail, Geary and other mail programs use to send. Movara cannot read the accounts those programs "
                "keep, so it asks for the server's details once and remembers them (the password in the system "
                "keychain).\r\r"
                "You find the server name, port and security setting in your mail program's account settings "
                "(outgoing server) or on your provider's help pages.\r\r"
                "When prompted, please enter your e-mail account information."));
        // -1 means the dialog added no account, so there is nothing to send from.
        if (GetEmailAccount() == -1)
            throw EMovaraError(QStringLiteral("No SMTP e-mail accounts found."));
    }
}

void TSMTPEmail::SaveStore()
{
    // Cleared again right before writing, so no password held in memory can reach the file.
    for (TEmailAccount &a : store_.accounts)
        a.password.clear();
    store_.Save();
}

QString TSMTPEmail::password(const QString &key) const
{
    // Keychain first, then this run's memory; an empty result is what makes SendEmail ask the
    // user.
    if (vault_) {
        if (const auto p = vault_->read(key))
            return *p;
    }
    return TSessionPasswords::get(key).value_or(QString());
}

bool TSMTPEmail::keepPassword(const QString &key, const QString &pw)
{
    // A keychain write drops the session copy so the two cannot disagree; with no vault, or a
    // refused write, the password stays in memory for this run only.
    if (vault_ && vault_->write(key, pw)) {
        TSessionPasswords::forget(key);
        return true;
    }
    TSessionPasswords::put(key, pw);
    return false;
}

void TSMTPEmail::SetEditsSMTP(TEmailFields *fields)
{
    SetEdits(fields);
    fillFromList();
}

void TSMTPEmail::fillFromList(int select)
{
    QStringList items;
    fromAccounts_.clear();
    int selected = -1;
    for (int i = 0; i < store_.accounts.size(); ++i) {
        const TEmailAccount &a = store_.accounts[i];
        if (a.email.isEmpty())
            continue;
        // -2 selects the first default account, any other value the account with that store index.
        // selected counts list items, not store indexes: with accounts [A without e-mail, B, C]
        // and select 2, the items are B and C and selected is 1.
        if (select == -2 ? a.isDefault && selected < 0 : i == select)
            selected = int(items.size());
        items << a.displayName.trimmed() + QStringLiteral(" (") + a.email.trimmed() + QLatin1Char(')');
        fromAccounts_ << i;
    }
    // With no match, the first item is selected.
    if (selected < 0 && !items.isEmpty())
        selected = 0;
    prompts_.SetFromItems(items, selected);
}

void TSMTPEmail::FromChanged(int index)
{
    // An index outside the list, such as -1 from an empty one, changes no default.
    if (index < 0 || index >= fromAccounts_.size())
        return;
    for (int i = 0; i < store_.accounts.size(); ++i)
        store_.accounts[i].isDefault = i == fromAccounts_[index];
}

int TSMTPEmail::GetEmailAccount()
{
    const int from = prompts_.FromIndex();
    // Turns the From position into a store index; -1 opens the dialog on a new account.
    const int selected = from >= 0 && from < fromAccounts_.size() ? fromAccounts_[from] : -1;
    int finalIndex = -1;
    const int added = prompts_.EditAccounts(store_.accounts, selected, finalIndex);
    // An added account becomes the only default.
    if (added >= 0) {
        for (int i = 0; i < store_.accounts.size(); ++i)
            store_.accounts[i].isDefault = i == added;
    }
    // The list then selects the added account, else the dialog's last position, else the default.
    // A last position on the new-account item matches no account, so the first item is selected.
    fillFromList(added >= 0 ? added : finalIndex >= 0 ? finalIndex : -2);
    return added;
}

bool TSMTPEmail::SendEmail(const QString &, const QString &)
{
    // Whatever happens, the next attempt starts from nothing: the window
    // hands the attachments over again.
    struct ClearAttachments
    {
        QStringList &list;
        // Runs on every return below, the early ones included.
        ~ClearAttachments() { list.clear(); }
    } clearAtEnd{Attachments};

    // With nothing to send from, the account dialog opens instead and the message is not sent.
    if (fromAccounts_.isEmpty() || store_.accounts.isEmpty()) {
        GetEmailAccount();
        return false;
    }
    int from = prompts_.FromIndex();
    if (from < 0 || from >= fromAccounts_.size())
        from = 0;
    // Sending from an account makes it the default.
    FromChanged(from);
    TEmailAccount &account = store_.accounts[fromAccounts_[from]];

    TMailMessage m;
    m.fromAddress = account.email.trimmed();
    m.fromName = account.displayName.trimmed();
    m.replyTo = m.fromAddress;
    if (fields_) {
        m.to = SplitAddressList(fields_->To());
        m.cc = SplitAddressList(fields_->Cc());
        m.bcc = SplitAddressList(fields_->Bcc());
        m.subject = fields_->Subject();
        m.body = fields_->Body();
    }
    m.attachments = Attachments;
    QString headerError;
    // Bad headers are reported here, before any connection is made.
    if (MessageHeaders(m, &headerError).isEmpty()) {
        ShowError(messages_, headerError);
        return false;
    }

    TSmtpServer server;
    server.host = account.server.trimmed();
    // Port and security are kept apart from the account and looked up by server and user name.
    const settings::TSmtpAccountSettings conn = settings::SmtpAccountSettings(account.server, account.userName);
    server.port = conn.port;
    server.security = conn.security;
    server.authenticate = account.authRequired;
    server.caFile = caFile_;
    // A loopback host is exempt, since the traffic never leaves this computer.
    if (server.security == settings::TSmtpSecurity::Plain && !IsLoopbackHost(server.host)) {
        // The settings may say so without the account dialog ever showing
        // its warning: ask before anything crosses the network in clear.
        if (messages_.ask(PlainSmtpWarning() + QStringLiteral("\r\rSend this message without encryption to %1?")
                                                   .arg(server.host),
                          false, TUserMessages::Answer::No)
            != TUserMessages::Answer::Yes)
            return false;
    }
    bool typed = false;
    if (server.authenticate) {
        server.user = loginUser(account);
        // The stored password is trimmed; if empty, the user is asked before any connection.
        server.password = password(VaultKey(account.server, server.user)).trimmed();
        if (server.password.isEmpty()) {
            if (!prompts_.AskPassword(false, server.user, server.password))
                return false;
            typed = true;
        }
    }

    TSmtpOutcome outcome = SendSmtpMessage(m, server);
    // One retry only; the password dialog may also change the user name.
    if (outcome.result == TSmtpResult::LoginDenied) {
        if (!prompts_.AskPassword(true, server.user, server.password))
            return false;
        typed = true;
        outcome = SendSmtpMessage(m, server);
        if (outcome.result == TSmtpResult::LoginDenied) {
            ShowError(messages_, QStringLiteral("Your password could not be validated.\r"
                                                "Please select a different e-mail account to send from."));
            return false;
        }
    }
    if (typed && (outcome.result == TSmtpResult::Ok || outcome.result == TSmtpResult::RecipientRejected
                  || outcome.result == TSmtpResult::SendFailed)) {
        // The login went through: keep what the user typed.
        if (server.user != loginUser(account))
            account.userName = server.user;
        keepPassword(VaultKey(account.server, server.user), server.password);
    }
    switch (outcome.result) {
    case TSmtpResult::Ok:
        return true;
    case TSmtpResult::BadHeader:
    case TSmtpResult::NoMailModule:
        ShowError(messages_, outcome.detail);
        return false;
    case TSmtpResult::ConnectFailed:
        prompts_.ShowConnectionError(outcome.detail);
        return false;
    case TSmtpResult::TlsFailed:
        prompts_.ShowConnectionError(
            QStringLiteral("A secure (TLS) connection to the mail server %1 could not be made, so nothing was sent.\r\r%2")
                .arg(server.host, outcome.detail));
        return false;
    case TSmtpResult::TlsRequired:
        prompts_.ShowConnectionError(
            QStringLiteral("The mail server %1 accepts logins and messages only over a secure connection, but this "
                           "account is set to send without encryption, so nothing was sent. Choose STARTTLS or TLS "
                           "for this account.\r\r%2")
                .arg(server.host, outcome.detail));
        return false;
    case TSmtpResult::LoginDenied:
    case TSmtpResult::RecipientRejected:
    case TSmtpResult::SendFailed:
        break;
    }
    // RecipientRejected and SendFailed end here with the general message.
    ShowError(messages_, QStringLiteral("Your e-mail failed to send. Please check your account settings or choose a "
                                        "different e-mail account to send from."));
    return false;
}
