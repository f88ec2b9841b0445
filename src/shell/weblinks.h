#pragma once

#include <QString>

class TUserMessages;

// The maker's web site (a setting).
QString WebAddress();
// The download base address: the download server (a setting) followed by
// the data-release code.
QString DownloadAddress();
// Opens an address in the user's web browser; tells the user when it cannot.
void OpenWebPage(const QString &address, TUserMessages &messages);
