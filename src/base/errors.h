#pragma once

#include <QString>
#include <stdexcept>

// Base of the program's exceptions: the message is meant for the user.
class EMovaraError : public std::runtime_error
{
public:
    explicit EMovaraError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// Shown plainly by the exception display (as is any message beginning "#>").
class EMyException : public EMovaraError
{
public:
    using EMovaraError::EMovaraError;
};

// Input/output failures of record files.
class EInOutError : public EMovaraError
{
public:
    using EMovaraError::EMovaraError;
};

// Stream failures, by kind, as the file stream reports them.
class EStreamError : public EMovaraError
{
public:
    using EMovaraError::EMovaraError;
};
class EFOpenError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

// Ends an operation silently: the exception display ignores it.
class EAbort : public EMovaraError
{
public:
    EAbort() : EMovaraError(QStringLiteral("Operation aborted")) {}
};
