#pragma once

#include <QString>
#include <QStringList>

class QTextDocument;

// Writes doc as a PDF file (US Letter, the program's document information)
// so that a failure never leaves half a file under fileName. False with
// error naming the file.
bool WriteDocumentPdf(const QTextDocument &doc, const QString &fileName, const QString &title, QString &error);

// Puts files into a new ZIP file zipName, each under its own name without
// folders (a second file of the same name gets 2, 3, ... before its
// extension). The archive is made in memory and then saved in one step, so a
// failure leaves whatever zipName held before. False with the ZIP library's
// description of the failure (or the save's, or why the ZIP module could not
// be loaded from modulesFolder, empty: the program's) in error.
bool ZipFilesFlat(const QStringList &files, const QString &zipName, QString &error,
                  const QString &modulesFolder = QString());

// The message shown when the ZIP file cannot be made.
QString ZipErrorMessage(const QString &description);
