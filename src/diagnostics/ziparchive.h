#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// The ZIP module (libmovara_zip): libzip, loaded when the installation
// report first makes its archive, not with the program.
class TZipModule
{
public:
    struct TEntry
    {
        QString path;       // the file to read
        QByteArray name;    // its name in the archive (UTF-8, no folders)
    };

    virtual ~TZipModule() = default;
    // The whole archive of entries, made in memory; empty with error set
    // (the ZIP library's description) on failure.
    virtual QByteArray zip(const QList<TEntry> &entries, QString &error) = 0;
};

#define TZipModule_iid "example.kvo.Movara.ZipModule/1.0"
Q_DECLARE_INTERFACE(TZipModule, TZipModule_iid)

inline constexpr char ZipModuleName[] = "movara_zip";
inline constexpr char ZipModuleDescription[] = "ZIP module";
