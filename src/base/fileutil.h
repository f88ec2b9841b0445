#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <compare>

// name itself when folder holds no such file, else name with 2, 3, ...
// inserted before the extension ("report.pdf" -> "report2.pdf").
QString UniqueFileName(const QString &name, const QString &folder);

// The folder saved user files are copied to:
// <generic data folder>/KVO Tessalia/backup/<productCode>/
QString BackupFolder(const QString &productCode);
// Copies file into the backup folder under its own name, overwriting.
bool BackupCopy(const QString &file, const QString &productCode = QStringLiteral("MV"));
// The backup folder of the files of one data folder: a folder of its own
// inside BackupFolder(productCode) for each data folder, so that working on a
// second database does not replace the copies of the first.
QString DataBackupFolder(const QString &dataDir, const QString &productCode = QStringLiteral("MV"));
// Copies file into folder under its own name, overwriting.
bool BackupCopyTo(const QString &file, const QString &folder);

// "TS", "MV", "PB", "CL", "FY", "JV" or "LM" for the family's executables
// ("kvomvwin", "KVOMVWIN.EXE", "/opt/x/kvomvwin" -> "MV"); empty otherwise.
QString ProductCode(const QString &executable);

// A file's version, read from the embedded "KVOFILEVERSION=a.b.c.d" text.
struct TFileVersion
{
    quint16 major = 0;
    quint16 minor = 0;
    quint16 release = 0;
    quint16 build = 0;

    auto operator<=>(const TFileVersion &) const = default;
    bool isNull() const { return major == 0 && minor == 0 && release == 0 && build == 0; }
    QString toString(bool hex = false) const;
};
// 0.0.0.0 when the file cannot be read or carries no version. The build
// embeds one version for both, so productVersion only documents the caller's
// intent.
TFileVersion ReadFileVersion(const QString &file, bool productVersion = false);
QString FileVersionText(const QString &file, bool productVersion = false, bool hex = false);

// Size of the first file (by name) matching pattern, which may hold the
// wildcards * and ?; 0 when none matches.
qint64 FileSizeOf(const QString &pattern);

// Creates, closes and erases "_test_.@@@" in folder.
bool FolderWritable(const QString &folder);

// Replaces path with data so that a crash or a full disk leaves the previous
// copy intact. On failure error (when given) receives a message naming the
// file.
bool SaveFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);
