#pragma once

#include "base/emailforms.h"
#include "base/settings.h"
#include "email/accountstore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class TfrmBaseEmail;
class TPasswordVault;
class TUserMessages;

// What the e-mail and export window needs of the program. The program fills
// programDir, messages, parent, showHelp and choices; the rest stays empty
// except in tests.
struct TEmailEnvironment
{
    QString programDir;                  // the program data folder, with '/'
    TUserMessages *messages = nullptr;
    QWidget *parent = nullptr;
    std::function<void(int topic)> showHelp;  // the help window; none: errors without Help
    TEmailChoices *choices = nullptr;         // the boxes checked last time; none: a fresh start

    // Test seams: none of these is set by the program.
    std::optional<settings::TMailTransport> transport;  // instead of the "MailTransport" setting
    std::optional<TStoreSearch> storeSearch;            // where the account store is looked for
    TPasswordVault *vault = nullptr;                    // instead of the system keychain
    QString caFile;                                     // trusted certificates for SMTP
    std::function<QString()> askExportFolder;                      // instead of the folder dialog
    std::function<void(const QString &file)> openFolder;          // instead of the desktop's file manager
    std::function<void(TfrmBaseEmail *)> whenShown;                // runs once the window is up
    QString modulesFolder;                                         // where the PDF module is looked for
};

// The one entry to e-mail and PDF export. files holds one name a slot of
// the variant form (bare names in the program data folder unless
// fullPaths); a name whose file does not exist leaves that slot empty.
// With exportOnly the window copies the chosen files into one folder the
// user picks, each named after its report.
// Afterwards every slot file is deleted except the shipped documents (names
// holding "aboutkvo", "method" or "disclaimer").
void EmailFiles(const TEmailEnvironment &env, const QStringList &files, TEmailForm form, bool exportOnly,
                bool fullPaths);

// The installation information's entry: its report (one absolute path) and
// the log files that go with it. The logs join the message and the size
// shown whenever anything is attached; they are never deleted.
// subject and message preset the compose fields (the recipient is the
// maker's support address).
void EmailInstallationInfo(const TEmailEnvironment &env, const QString &reportPdf, const QStringList &logFiles,
                           const QString &subject = QString(), const QString &message = QString());

// True for the fixed documents shipped with the program, which no clean-up
// may delete.
bool IsShippedDocument(const QString &file);
