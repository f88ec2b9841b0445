#pragma once

#include <QByteArray>
#include <QString>

// Where a template name is read from: a name with a folder is used as
// given, any other is taken from programDir.
QString ResolveTemplateName(const QString &programDir, const QString &name);

// The template's text, read from name as given (see ResolveTemplateName). The scrambled form is checked and unscrambled; one
// that breaks its rules raises EReportError "Invalid printer file (enc).".
// A file that cannot be read raises EFOpenError naming it.
QByteArray ReadTemplateFile(const QString &name, bool scrambled);

// The scrambled form: a 0 byte, the length of the rest (32-bit, little
// endian), then every byte combined with the template keystream.
QByteArray ScrambleTemplateBytes(const QByteArray &plain);
QByteArray UnscrambleTemplateBytes(const QByteArray &scrambled); // throws as ReadTemplateFile

// Writes inFile's text in the scrambled form to outFile. Every byte must be
// a tab, a line end or printable 7-bit text, or the program could not read
// it back. false with error set on failure.
bool ScrambleTemplate(const QString &inFile, const QString &outFile, QString *error = nullptr);
