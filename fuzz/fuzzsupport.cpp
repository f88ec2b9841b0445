/*
 * Keeps a scratch copy of the fixture database for the fuzzers. The first Instance() call builds
 * the fixture, records each file's bytes in a process-wide table and writes them into a private
 * folder. A fuzzer then calls Replace() to put its input in place of one file, runs the load, and
 * calls Restore() and RemoveStrays() so that the next input starts from the fixture again. Any
 * failure to create the folder or write a file aborts the process.
 */
#include "fuzzsupport.h"

#include "databuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Fixture bytes keyed by path relative to the database folder; filled once by the TFuzzDatabase
// constructor and only read afterwards.
QHash<QString, QByteArray> &originals()
{
    static QHash<QString, QByteArray> files;
    return files;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders first, so a fixture path with subfolders can be written into an
    // empty scratch folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

} // namespace

QString FuzzScratchDir()
{
    // /dev/shm keeps the per-input files off the disk.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/movara-fuzz-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/movara-fuzz-XXXXXX"));
    // Every fuzzer writes under this folder, so running on without it would only produce
    // misleading crashes.
    if (!dir.isValid())
        std::abort();
    return dir.path();
}

TFuzzDatabase &TFuzzDatabase::Instance()
{
    static TFuzzDatabase db;
    return db;
}

TFuzzDatabase::TFuzzDatabase()
{
    dir_ = FuzzScratchDir() + QStringLiteral("/db");
    TDataBuilder builder(QStringLiteral(MOVARA_FUZZ_FIXTURE));
    // Each built file is both remembered and written, so Restore() can put back any file the
    // fixture holds.
    for (const TBuiltFile &f : builder.Build()) {
        originals().insert(f.path, f.bytes);
        writeFile(dir_ + QLatin1Char('/') + f.path, f.bytes);
    }
}

QByteArray TFuzzDatabase::Original(const QString &file) const
{
    return originals().value(file);
}

void TFuzzDatabase::Replace(const QString &file, const QByteArray &bytes) const
{
    writeFile(dir_ + QLatin1Char('/') + file, bytes);
}

void TFuzzDatabase::Restore(const QString &file) const
{
    const QString path = dir_ + QLatin1Char('/') + file;
    // A file the fixture never had is deleted rather than emptied, returning the folder to its
    // built state.
    if (originals().contains(file))
        writeFile(path, originals().value(file));
    else
        QFile::remove(path);
}

void TFuzzDatabase::RemoveStrays() const
{
    const QDir dir(dir_);
    // Lists only plain and hidden files directly in the folder; files in subfolders are left
    // alone.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (!originals().contains(name))
            QFile::remove(dir.filePath(name));
    }
}
