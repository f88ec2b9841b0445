#pragma once

#include <QByteArray>
#include <QString>

// Appends an incremental update to a finished PDF whose document
// information carries the title, author, creator and producer. Answers the
// document unchanged when it cannot be parsed.
QByteArray SetPdfDocumentInfo(const QByteArray &pdf, const QString &title, const QString &author,
                              const QString &creator, const QString &producer);
