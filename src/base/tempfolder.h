#pragma once

#include <QString>

#include <memory>

class QTemporaryFile;

// Temporary and staging files live in one private folder per user, never
// under fixed names in the shared temporary folder, where another local user
// could plant a file or a link first.

// The user's private folder (under the user's cache folder, else the runtime
// folder, else the system temporary folder), created with mode 0700 when
// missing. Empty when it cannot be made or is not private; *error then says why.
QString PrivateTempFolder(QString *error = nullptr);

// True when path is a real folder (not a link) owned by this user that no one
// else may read, write or enter. *error says what is wrong otherwise.
bool FolderIsPrivate(const QString &path, QString *error = nullptr);

// A new folder with an unpredictable name (prefix followed by random
// characters) inside the private folder, mode 0700. It stays when the caller
// is done; empty on failure.
QString MakePrivateSubfolder(const QString &prefix, QString *error = nullptr);

// An open, new file with an unpredictable name (prefix and random characters)
// inside the private folder; null on failure. Removed when destroyed.
std::unique_ptr<QTemporaryFile> MakePrivateTempFile(const QString &prefix, QString *error = nullptr);

// Whether a new file can be made in folder: a file with an unpredictable name
// is created and removed again, so nothing planted under a known name is
// ever opened.
bool CanCreateFilesIn(const QString &folder);
