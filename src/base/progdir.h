#pragma once

#include <QString>

// The program folder: every data file is resolved against it and user files
// are written there. Start-up picks it once and keeps it in the program's
// context (tests in theirs); it is handed to whatever needs it, ending with '/'.

// Picks the program folder for an executable living in exeDir:
// $MOVARA_HOME when set (a folder meant to be written, used as it is);
// else exeDir when it holds KVOMV.CRY and can be written (a portable copy);
// else the per-user data folder (QStandardPaths::AppDataLocation), filled
// from the installed data: exeDir itself when it holds a read-only copy,
// otherwise <prefix>/share/movara (InstalledDataFolder). installedData
// overrides where the installed data is looked for.
QString ResolveProgramDir(const QString &exeDir, const QString &installedData = QString());

// The per-user data folder: QStandardPaths::AppDataLocation of the desktop
// program ("Movara"), whichever of the programs asks, so the command-line
// tool and the desktop program share the user's files. With a trailing '/'.
QString UserDataFolder();

// The installed, read-only data of an executable in exeDir: ../share/movara,
// so an unpacked or moved tree finds its own data.
QString InstalledDataFolder(const QString &exeDir);
// Where the program's loadable modules live: ../lib/movara beside exeDir.
QString ModulesFolder(const QString &exeDir);

// Fills the per-user folder user from the installed data. The files the
// program writes back (the country file, its backup, the user-defined
// averages) are copied once; every other file is a link to the installed
// copy, so reading takes it from there and a newer package is seen at once.
// A plain file already in user (the user's own, or an installed data update)
// always wins. When the installed country file carries a later data date
// than the user's copy, the installed one replaces it (the previous copy
// goes to KVOMVCRY.BAK) so the database stays of one release.
// False when a file could not be placed.
bool FillUserDataFolder(const QString &user, const QString &installed);

// Folder of the running executable, with a trailing '/'. Raises EMovaraError
// ("<system message>: Could not get module filename") when it cannot be read.
QString ModuleFolder();

// The program folder programDir followed by name. Names come in Windows form
// ("lm\zipdata.dat", "Kvomv.dat"): '\' separates folders and every part is
// matched case-insensitively against what exists. With removeTrailingDelim a
// trailing '/' is dropped from the result.
QString ProgramPath(const QString &programDir, const QString &name, bool removeTrailingDelim = false);

// dir joined with relative ('\' or '/' separated), each existing part taken
// with its spelling on disk whatever the case asked for; parts that do not
// exist are kept as spelled. The result uses '/' only.
QString FindPathCaseInsensitive(const QString &dir, const QString &relative);

// Adds a trailing '/' unless path is empty or already has one.
QString IncludeTrailingSlash(const QString &path);
