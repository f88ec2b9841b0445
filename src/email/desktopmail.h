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

    // The arguments handed to xdg-email for these files, or none with an
    // error text for the user.
    QStringList Arguments(const QString &preText, const QString &postText, const QStringList &files,
                          QString *error) const;

    QStringList Recipients, CCs, BCCs;

    // The mail program reads the attachments after the window has closed and
    // the generated files are gone: it gets copies in a private folder here,
    // removed a few days later.
    QString StagingRoot;

private:
    QStringList stageAttachments(QString *error);
    void parseFields();
    QString xdgEmail_;
};
