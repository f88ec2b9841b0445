#pragma once

#include "base/messages.h"

#include <QDate>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;
class TAppContext;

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

// "April 01, 2017" (two-digit day) or "April 1, 2017".
QString LongDate(const QDate &date, bool twoDigitDay);

// The maker's web site (a setting).
QString WebAddress();
// The download base address: the download server (a setting) followed by
// the data-release code.
QString DownloadAddress();
// Opens an address in the user's web browser; tells the user when it cannot.
void OpenWebPage(const QString &address, TUserMessages &messages);

// A standard message box whose defaultButton is the focused default.
QMessageBox::StandardButton MessageDlg(QWidget *parent, const QString &caption, const QString &text,
                                       QMessageBox::Icon icon, int helpContext,
                                       QMessageBox::StandardButton defaultButton,
                                       QMessageBox::StandardButtons buttons);
// A pixel count at the screen's pixels per inch over 96, rounded.
int PixelScale(int pixels);
// The image of a window including its frame.
QPixmap FormImage(QWidget *form);

// Finds the Lumora library; when it cannot, asks whether to search by hand
// and opens the folder dialog. Answers the accepted folder or empty.
QString LocateLumoraLibrary(QWidget *parent, TAppContext &ctx, const QStringList &names);
// The folder dialog for the library; on OK stores and answers the folder.
QString ChooseLumoraFolder(QWidget *parent, TAppContext &ctx, const QStringList &names, const QString &startFolder);

// The message presenter of the desktop program: standard message boxes.
class TMessageBoxPresenter : public TUserMessages
{
public:
    void show(Kind kind, const QString &text) override;
    Answer ask(const QString &text, bool withCancel, Answer defaultAnswer) override;
};
