#pragma once

#include <QString>
#include <QStringList>

// One address field of the compose window split into addresses the way the
// hand-over to the user's mail program reads it: ";", a tab or "," separate
// (whichever comes first), and a space after the first at sign ends an
// address, so "a@x.org b@y.org" is two. Entries shorter than two characters
// are dropped.
QStringList ParseAddressField(const QString &field);

// The SMTP form of a field: entries separated by ";" or ",", trimmed, empty
// ones dropped.
QStringList SplitAddressList(const QString &field);

// The mailbox of an entry: the part inside "<>" when there is one, else the
// entry without "[" and "]", trimmed.
QString MailboxOf(const QString &entry);

// A plausible mailbox: one at sign with text either side, no space, control
// character or angle bracket.
bool IsMailbox(const QString &mailbox);

// Carriage return or line feed: never allowed into a header.
bool HasLineBreak(const QString &text);
