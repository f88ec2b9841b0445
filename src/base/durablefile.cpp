/*
 * Writes a file durably. Data go to a temporary file beside the target, are forced onto the disk,
 * and replace the target by a single rename, after which the folder itself is synced. The calls
 * run in order: open, any number of write calls, then commit or keepAs. The destructor deletes the
 * temporary file when neither of those succeeded. The free functions hide the Windows and POSIX
 * differences in syncing and renaming.
 */
#include "base/durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

bool SyncFileHandle(int fd)
{
    if (fd < 0)
        return false;
#ifdef Q_OS_WIN
    return _commit(fd) == 0;
#else
    int rc;
    // fsync is retried when a signal interrupts it, so only a real failure is reported.
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
#endif
}

void SyncFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    // Syncing the folder persists the directory entry that the rename changed; when the folder
    // cannot be opened, the step is skipped.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

bool ReplaceFile(const QString &from, const QString &to, QString *why)
{
#ifdef Q_OS_WIN
    const bool ok = MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                                reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok && why)
        *why = qt_error_string(int(GetLastError()));
    return ok;
#else
    // On POSIX, rename replaces an existing target in one step when both names are on the same
    // file system.
    const bool ok = std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    if (!ok && why)
        *why = qt_error_string(errno);
    return ok;
#endif
}

TDurableFile::TDurableFile(const QString &path, const QString &tempSuffix)
    : path_(QFileInfo(path).absoluteFilePath()),
      temp_(std::make_unique<QTemporaryFile>(path_ + QStringLiteral(".XXXXXX") + tempSuffix))
{
    // Removed here unless committed or kept, never by QTemporaryFile.
    temp_->setAutoRemove(false);
}

TDurableFile::~TDurableFile()
{
    // QTemporaryFile has no name until it is opened, so there is nothing to remove when open
    // failed or was never called.
    if (!done_ && !temp_->fileName().isEmpty()) {
        temp_->close();
        QFile::remove(temp_->fileName());
    }
}

QString TDurableFile::tempName() const
{
    return temp_->fileName();
}

bool TDurableFile::fail(int savedErrno)
{
    // errno's reason when the system gave one (a short write on a full disk,
    // or a failing fsync, leaves Qt's text at "Unknown error"), else Qt's.
    error_ = savedErrno != 0 ? qt_error_string(savedErrno) : temp_->errorString();
    return false;
}

bool TDurableFile::open()
{
    if (temp_->open())
        return true;
    error_ = temp_->errorString();
    return false;
}

bool TDurableFile::write(const QByteArray &data, bool sync)
{
#ifdef Q_OS_WIN
    bool ok = temp_->write(data) == data.size() && temp_->flush();
    ok = ok && (!sync || FlushFileBuffers(HANDLE(_get_osfhandle(temp_->handle()))) != 0);
    return ok || fail(errno);
#else
    // Qt's buffer is flushed first so that the raw writes that follow land after anything Qt still
    // held.
    if (!temp_->flush())
        return fail(errno);
    const char *p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(temp_->handle(), p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so EIO is supplied to give a reason.
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        p += n;
        left -= n;
    }
    if (sync && !SyncFileHandle(temp_->handle()))
        return fail(errno);
    return true;
#endif
}

bool TDurableFile::commit(QFileDevice::Permissions permissions)
{
    // An empty write with sync pushes everything written earlier onto the disk before the rename.
    if (!write(QByteArray(), true))
        return false;
    temp_->setPermissions(permissions);
    temp_->close();
    if (!ReplaceFile(temp_->fileName(), path_, &error_))
        return false;
    // done_ is set only after the rename succeeds; when the rename fails, the destructor still
    // removes the temporary file.
    done_ = true;
    SyncFolder(QFileInfo(path_).absolutePath());
    return true;
}

bool TDurableFile::keepAs(const QString &path)
{
    temp_->close();
    // Unlike commit, keepAs neither syncs the data nor syncs the folder.
    if (!ReplaceFile(temp_->fileName(), path, &error_))
        return false;
    done_ = true;
    return true;
}
