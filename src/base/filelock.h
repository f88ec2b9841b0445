#pragma once

#include "base/errors.h"

#include <QLockFile>
#include <QString>

// Raised when a file stays locked by another program.
class EFileLockError : public EMovaraError
{
public:
    using EMovaraError::EMovaraError;
};

// Holds an exclusive lock on a file for its lifetime, so that a
// read-modify-write of that file by two programs happens one after the other.
// The lock is the file "<path>.lock" beside it; a lock left by a program that
// died is taken over.
//
//     TFileLock lock(path);
//     lock.Check();            // raises EFileLockError with ErrorMessage()
//     ... read, change, write ...
class TFileLock
{
public:
    static constexpr int DefaultTimeoutMs = 10000;

    explicit TFileLock(const QString &path, int timeoutMs = DefaultTimeoutMs);
    ~TFileLock();
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;

    bool IsLocked() const { return locked_; }
    // Why the lock could not be taken, naming the file (empty when locked).
    const QString &ErrorMessage() const { return error_; }
    // Raises EFileLockError with ErrorMessage() unless locked.
    void Check() const;

    static QString LockPathFor(const QString &path);

private:
    QLockFile lock_;
    bool locked_ = false;
    QString error_;
};
