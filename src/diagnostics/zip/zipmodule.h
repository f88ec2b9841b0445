#pragma once

#include "diagnostics/ziparchive.h"

#include <QObject>

// The ZIP module: archives made with libzip.
class TLibZipPlugin : public QObject, public TZipModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TZipModule_iid)
    Q_INTERFACES(TZipModule)

public:
    QByteArray zip(const QList<TEntry> &entries, QString &error) override;
};
