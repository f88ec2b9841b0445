#pragma once

#include <QString>

// The program folder: every data file is resolved against it and user files
// are written there. Start-up picks it once and keeps it in the program's
// context (tests in theirs); it is handed to whatever needs it, ending with '/'.

// Picks the program folder for an executable living in exeDir:
// $MOVARA_HOME when set; else exeDir when it holds KVOMV.CRY; else the
// per-user data folder, filled on first start with a copy of the installed
// data (<prefix>/share/movara, prefix being the parent of exeDir).
// installedData overrides where the installed data is looked for.
QString ResolveProgramDir(const QString &exeDir, const QString &installedData = QString());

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
