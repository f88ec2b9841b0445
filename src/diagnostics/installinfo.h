#pragma once

#include "diagnostics/sysfacts.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The installation report for support cases: the computer, the family's
// installed products, their folders and settings, and the installers' logs.

struct TProductLine
{
    QString name;
    QString dataDate;  // mm/dd/yyyy, empty when the data file is unreadable
    QString version;   // the program file's embedded version, empty when missing
    QString folder;
};

struct TInstallInfoSource
{
    TSystemSource system;
    // Where launchers (.desktop files) are looked for; the user's and the
    // system's desktop and application folders when not given.
    std::optional<QStringList> shortcutFolders;
    // The running program's own file: its product's version comes from it
    // when the product's folder holds its data but not the program (an
    // installed package keeps them apart).
    QString runningProgram;
    // The updater the program starts, when it has one; otherwise the
    // library's lm folder is searched.
    QString updaterProgram;
};

struct TInstallInfo
{
    QDateTime collected;   // when the facts were gathered: the report's date and time
    TSystemFacts system;
    QList<TProductLine> products;
    QStringList ventrixFileList;  // the products' folders, one line a file
    QStringList lmFileList;       // the Lumora library with its subfolders
    QMap<QString, QString> logFiles;  // display name -> path, sorted, unique
    QStringList shortcuts;            // launcher file, tab, its command
    QStringList installedPackages;    // package, tab, version
    QString lumoraFolder;
    QString lumoraProgram;   // empty when not found
    QString lumoraVersion;
    QString updaterProgram;  // empty when not found
    QString updaterVersion;
};

TInstallInfo CollectInstallInfo(const TInstallInfoSource &source);

// One listing line: folder, name, "mm/dd/yyyy hh:mm:ss am", size with
// separators and the attribute letters (R read-only, H hidden), tab
// separated; programs get a tab and their version.
QString ListingLine(const QString &filePath);

// Names of settings values that may hold a secret; their values never
// enter the log.
bool IsSecretName(const QString &name);
// A settings value as the log shows it: "(not shown)" for a secret's name,
// else the text with the user name and password taken out of every address
// in it.
QString LoggedValue(const QString &name, const QString &text);

// The text of the file and settings log.
QString FileRegLogText(const TInstallInfo &info);

// The report as rich text, links pointing at the log files.
QString InstallInfoHtml(const TInstallInfo &info);

// The log's display name in the report.
inline constexpr char FileRegLogName[] = "File and Registry Log";

// Where the report's files are made: the program folder when files can be
// made there, else the user's private temporary folder.
QString InstallInfoWorkFolder(const QString &programDir);

// One showing of the report: the facts, collected once, and the file and
// settings log written to the working folder, removed again when done.
class TInstallInfoSession
{
public:
    explicit TInstallInfoSession(const TInstallInfoSource &source);
    ~TInstallInfoSession();
    TInstallInfoSession(const TInstallInfoSession &) = delete;
    TInstallInfoSession &operator=(const TInstallInfoSession &) = delete;

    const TInstallInfo &info() const { return info_; }
    QString workFolder() const { return workFolder_; }
    QString fileRegLogFileName() const { return fileRegLog_; }
    // Why the log could not be written (empty when it was).
    QString logError() const { return logError_; }
    // The log files to attach, the file and settings log among them.
    QStringList logFilePaths() const { return info_.logFiles.values(); }
    QString html() const { return InstallInfoHtml(info_); }

private:
    TInstallInfo info_;
    QString workFolder_;
    QString fileRegLog_;
    QString logError_;
};
