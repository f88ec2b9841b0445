#pragma once

#include <QString>
#include <QStringList>

class TUserMessages;

// The compose window's fields as a transport sees them: the window fills
// this with its edits, the transports read and rewrite the texts.
class TEmailFields
{
public:
    virtual ~TEmailFields() = default;
    virtual QString To() const = 0;
    virtual QString Cc() const = 0;
    virtual QString Bcc() const = 0;
    virtual QString Subject() const = 0;
    virtual QString Body() const = 0;
    virtual void SetTo(const QString &text) = 0;
    virtual void SetCc(const QString &text) = 0;
    virtual void SetBcc(const QString &text) = 0;
    virtual void FocusTo() = 0;
};

// The base of the mail transports: the fields, the files to attach.
class TEmailBaseObject
{
public:
    explicit TEmailBaseObject(TUserMessages &messages) : messages_(messages) {}
    virtual ~TEmailBaseObject() = default;
    TEmailBaseObject(const TEmailBaseObject &) = delete;
    TEmailBaseObject &operator=(const TEmailBaseObject &) = delete;

    void SetEdits(TEmailFields *fields) { fields_ = fields; }

    // Position of the file in the list (from 1), or 0 without adding when
    // the file does not exist.
    virtual int AddAttachment(const QString &path);
    // 0 To, 1 Cc, 2 Bcc.
    virtual void ShowAddressBook(int field) = 0;
    virtual bool SendEmail(const QString &preText, const QString &postText) = 0;
    virtual void AddressEditBoxExit() {}

    // What the window says after a successful SendEmail.
    virtual QString SuccessText() const { return QStringLiteral("E-Mail sent successfully"); }

    QStringList Attachments;

protected:
    TUserMessages &messages_;
    TEmailFields *fields_ = nullptr;
};
