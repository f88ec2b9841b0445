/*
 * Holds each compose field in a public string, so a test fills them before a transport reads them
 * and checks what the transport wrote back through the setters.
 */
#pragma once

#include "email/emailbase.h"

// The compose window's fields as plain strings, for the transports' tests.
class TFakeEmailFields : public TEmailFields
{
public:
    QString to, cc, bcc, subject, body;
    // Only FocusTo sets this, and nothing resets it.
    bool focused = false;
    QString To() const override { return to; }
    QString Cc() const override { return cc; }
    QString Bcc() const override { return bcc; }
    QString Subject() const override { return subject; }
    QString Body() const override { return body; }
    void SetTo(const QString &t) override { to = t; }
    void SetCc(const QString &t) override { cc = t; }
    void SetBcc(const QString &t) override { bcc = t; }
    void FocusTo() override { focused = true; }
};
