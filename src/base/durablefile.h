#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <memory>

class QTemporaryFile;

// A file written in pieces beside its final name and put in place in one
// step, so that a crash, a full disk or a cancelled run never leaves a
// half-written file under the final name. (A file written in one piece goes
// through SaveFileAtomically.)
//
// The pieces go to "<name>.XXXXXX<tempSuffix>" in the target's folder (so
// the rename stays on one file system), a name no one can predict. Every
// step is checked; errorString() gives the system's reason of the last
// failure.
class TDurableFile
{
public:
    TDurableFile(const QString &path, const QString &tempSuffix);
    // Removes the temporary file unless it was committed or kept.
    ~TDurableFile();
    TDurableFile(const TDurableFile &) = delete;
    TDurableFile &operator=(const TDurableFile &) = delete;

    bool open();
    // Writes data whole, continuing a short write so that a full disk
    // answers with its reason; sync also forces it onto the disk.
    bool write(const QByteArray &data, bool sync);
    // Forces everything onto the disk, gives the file the permissions of an
    // ordinary file, renames it over the target and makes the rename
    // survive a crash.
    bool commit(QFileDevice::Permissions permissions);
    // Puts what was written so far under another name instead (the target
    // stays as it was).
    bool keepAs(const QString &path);

    QString tempName() const;
    QString errorString() const { return error_; }

private:
    bool fail(int savedErrno);

    QString path_;
    std::unique_ptr<QTemporaryFile> temp_;
    QString error_;
    bool done_ = false;
};

// Replaces `to` by `from` in one step. On failure why (when given) receives
// the system's reason.
bool ReplaceFile(const QString &from, const QString &to, QString *why = nullptr);
// Forces what was written to an open file onto the disk; false when the
// system reports an error (a full disk may show only here).
bool SyncFileHandle(int fd);
// Makes a rename in folder survive a crash. Best effort: some file systems
// cannot sync a folder.
void SyncFolder(const QString &folder);
