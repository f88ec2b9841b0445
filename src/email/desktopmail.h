#pragma once

#include "email/emailbase.h"

// Hands the message to the user's own mail program through xdg-email, which
// opens the program's compose window with everything filled in; the user
// sends from there. There is no address book: addresses are typed.
class TDesktopEmail : public TEmailBaseObject
{
public:
    // xdgEmail: the hand-over program (found on PATH when empty).
    explicit TDesktopEmail(TUserMessages &messages, QString xdgEmail = QString());

    // xdg-email is installed and the desktop names a mailto handler.
    static bool Available();

    void ShowAddressBook(int field) override;
    bool SendEmail(const QString &preText, const QString &postText) override;
    void AddressEditBoxExit() override;
    QString SuccessText() const override;

    // The arguments handed to xdg-email, or an error text for the user.
    QStringList Arguments(const QString &preText, const QString &postText, QString *error) const;

    QStringList Recipients, CCs, BCCs;

private:
    void parseFields();
    QString xdgEmail_;
};
