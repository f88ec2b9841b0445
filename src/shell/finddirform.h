/*
 * Declares the folder dialog: the caller fills it with setup(), runs it, and reads folder() once
 * it has been accepted. A TFDdirOkFunc gets a candidate folder and the required names, and answers
 * whether to accept it. It is called both while searching and on OK. The widgets are public so
 * callers can reach them directly.
 */
#pragma once

#include "base/messages.h"

#include <QDialog>
#include <QSet>
#include <QStringList>
#include <functional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;

// Asks for a folder holding a set of required files, with a search of a
// whole volume for candidates.
class TFindDirectoryForm : public QDialog
{
    Q_OBJECT

public:
    using TFDdirOkFunc = std::function<bool(const QString &folder, const QStringList &names)>;

    // Without a presenter its messages go to standard error.
    explicit TFindDirectoryForm(QWidget *parent = nullptr, TUserMessages *messages = nullptr);

    // Must run before the dialog is shown. An empty mask means every file, only the first 11 names
    // count, and allFiles makes OK also require every name in the folder.
    void setup(const QString &caption, const QString &startFolder, const QString &downloadUrl, int attributeMask,
               TFDdirOkFunc dirOkCallBack, bool allFiles, const QString &mask, const QStringList &names);

    QString folder() const;
    void setFolder(const QString &folder);

    // The volume search: from the root of the chosen volume, depth first.
    void SearchEntireDrive();
    void SearchNext();
    // Only sets the flag; a running search notices it at its next file or folder.
    void AbortSearch() { abort_ = true; }
    void setSearchRoot(const QString &root);

    // The error done() shows when it refuses the chosen folder; callers may replace it.
    QString NotFoundMes = QStringLiteral("This folder does not contain the proper files.");
    QLabel *lblFiles = nullptr;
    QLabel *downloadLink = nullptr;
    QLabel *messageLabel = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *searchButton = nullptr;
    QPushButton *searchNextButton = nullptr;
    QPushButton *abortButton = nullptr;
    QLineEdit *edit = nullptr;
    bool searching() const { return searching_; }

    void done(int r) override;

private:
    // Declared before messages_ so it already exists when the constructor binds messages_ to it.
    TStderrMessages toStderr_;
    TUserMessages &messages_;
    void directoryChanged(const QString &path);
    void editExit();
    bool allNamesIn(const QString &dir) const;
    bool search(bool fromStart);
    void showResult(const QString &text);

    QString fMask = QStringLiteral("*.*");
    bool allFiles = false;
    QStringList fNames;
    int fileAttr = 35;
    TFDdirOkFunc dirOkCallBack;
    // The upper-cased paths of the folders searches have offered; SearchEntireDrive clears it and
    // SearchNext keeps it.
    QSet<QString> dirList;
    bool okToClose = false;
    bool LM = false;
    QString downloadurl;

    QComboBox *drives_ = nullptr;
    QTreeView *tree_ = nullptr;
    QFileSystemModel *model_ = nullptr;
    QListWidget *files_ = nullptr;
    QLabel *filesLabel_ = nullptr;
    bool abort_ = false;
    bool searching_ = false;
    // Set when a search finds a folder, and keeps OK enabled while the user browses.
    bool found_ = false;
};
