#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <unistd.h>

// A real, tiny file system (tmpfs) for tests of full and read-only disks.
// Mounting needs root; isMounted() tells whether it worked (skip otherwise).
// Unmounted when destroyed.
class TTinyTmpfs
{
public:
    explicit TTinyTmpfs(int kilobytes)
    {
        if (::geteuid() != 0 || !dir_.isValid())
            return;
        mounted_ = run({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                        QStringLiteral("size=%1k,mode=0755").arg(kilobytes), QStringLiteral("tmpfs"), dir_.path()});
    }
    ~TTinyTmpfs()
    {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir_.path()});
    }
    TTinyTmpfs(const TTinyTmpfs &) = delete;
    TTinyTmpfs &operator=(const TTinyTmpfs &) = delete;

    bool isMounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }

    // Fills the file system with a filler file, then frees `keepFree` bytes
    // of it, so that only about that much can still be written.
    bool fill(qint64 keepFree)
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        return QFile::resize(filler.fileName(), std::max<qint64>(0, QFileInfo(filler).size() - keepFree));
    }

    // Remounts read-only (or back read-write).
    bool setReadOnly(bool readOnly)
    {
        return mounted_
            && run({QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                    dir_.path()});
    }

private:
    static bool run(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("mount"), args);
        return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir dir_;
    bool mounted_ = false;
};
