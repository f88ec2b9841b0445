#include "cli/clidata.h"

#include "areas/radata.h"
#include "base/progdir.h"

#include <QCoreApplication>

QCommandLineOption DataOption()
{
    return QCommandLineOption(QStringLiteral("data"), QStringLiteral("Data folder (default: as the program finds it)."),
                              QStringLiteral("DIR"));
}

QString DataDir(const QCommandLineParser &parser)
{
    if (parser.isSet(QStringLiteral("data")))
        return IncludeTrailingSlash(parser.value(QStringLiteral("data")));
    return ResolveProgramDir(QCoreApplication::applicationDirPath());
}

std::unique_ptr<TRaData> OpenDatabase(const QCommandLineParser &parser)
{
    TDatabaseLoadOptions options;
    options.readOnly = true;
    return TRaData::Load(DataDir(parser), options);
}
