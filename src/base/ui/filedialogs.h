#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every file dialog of the program starts in the folder the user chose last
// in any of them, kept in the settings; before the first choice, or when
// that folder is gone, in the user's Documents folder.

// The folder the next dialog starts in.
QString FileDialogFolder();
// Remembers a folder the user chose, for the next dialog.
void RememberFileDialogFolder(const QString &folder);

// What a file dialog asks for.
struct TFileDialogRequest
{
    QString caption;
    QStringList filters;    // "Movara Table File (*.mvt)", the first one chosen
    QString defaultSuffix;  // added to a typed name without one
    QString proposedName;   // offered in the start folder (a path: its file name)
};

// The file the user chose, or empty when the dialog was cancelled; its
// folder is remembered.
QString AskFileToOpen(QWidget *parent, const TFileDialogRequest &request);
QString AskFileToSave(QWidget *parent, const TFileDialogRequest &request);
// The folder the user chose, or empty; remembered as well.
QString AskFolder(QWidget *parent, const QString &caption);
