#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class TAppContext;

// Finds the Lumora library; when it cannot, asks whether to search by hand
// and opens the folder dialog. Answers the accepted folder or empty.
QString LocateLumoraLibrary(QWidget *parent, TAppContext &ctx, const QStringList &names);
// The folder dialog for the library; on OK stores and answers the folder.
QString ChooseLumoraFolder(QWidget *parent, TAppContext &ctx, const QStringList &names, const QString &startFolder);
