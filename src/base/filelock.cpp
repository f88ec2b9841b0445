#include "base/filelock.h"

#include <QDir>

#include <algorithm>
#include <cerrno>

QString TFileLock::LockPathFor(const QString &path)
{
    return path + QStringLiteral(".lock");
}

TFileLock::TFileLock(const QString &path, int timeoutMs)
    : lock_(LockPathFor(path))
{
    // Our writes take milliseconds, but a program may wait on the user while
    // it holds a lock: only the lock of a program that is gone is stale.
    lock_.setStaleLockTime(0);
    errno = 0;
    locked_ = lock_.tryLock(std::max(0, timeoutMs));
    const int why = errno;
    if (locked_)
        return;
    const QString file = QDir::toNativeSeparators(path);
    switch (lock_.error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, app;
        if (lock_.getLockInfo(&pid, &host, &app))
            error_ = QStringLiteral("The file %1 is in use by another program (%2, process %3 on %4). "
                                    "Try again when it has finished.")
                         .arg(file, app.isEmpty() ? QStringLiteral("unknown") : app)
                         .arg(pid)
                         .arg(host.isEmpty() ? QStringLiteral("this computer") : host);
        else
            error_ = QStringLiteral("The file %1 is in use by another program. Try again when it has finished.")
                         .arg(file);
        break;
    }
    case QLockFile::PermissionError:
        error_ = QStringLiteral("The file %1 cannot be locked: the folder is not writable (%2).")
                     .arg(file, QDir::toNativeSeparators(LockPathFor(path)));
        break;
    default:
        // Typically a full disk, which leaves no room for the lock's few bytes.
        error_ = QStringLiteral("The file %1 cannot be locked (%2: %3).")
                     .arg(file, QDir::toNativeSeparators(LockPathFor(path)),
                          why != 0 ? qt_error_string(why) : QStringLiteral("unknown error"));
        break;
    }
}

TFileLock::~TFileLock()
{
    if (locked_)
        lock_.unlock();
}

void TFileLock::Check() const
{
    if (!locked_)
        throw EFileLockError(error_);
}
