#pragma once

#include "base/messages.h"

#include <QString>

// Ends start-up after its message was shown; the program exits with the code.
struct EStartupFailure
{
    int exitCode = 1;
};

// Creates, closes and erases "_test_.@@@" in the program folder; on failure
// shows why the program cannot run there. Skipped (true) when the folder's
// volume is not there at all.
// The reason goes to tellUser when there is one.
bool ProgramFolderPermissionTest(const QString &programDir, TUserMessages *tellUser);
QString FolderPermissionMessage(const QString &programDir);
QString LowResolutionMessage();
