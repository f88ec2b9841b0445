#include "shell/startup.h"

#include "base/errors.h"
#include "base/progdir.h"
#include "shell/core/appcontext.h"

#include <QFileInfo>

namespace {
// The data files the program cannot start without.
void loadDatabase(TAppContext &ctx)
{
    for (const char *name : {"KVOMV.CRY", "KVOMV.STS", "KVOMV.CTY", "KVOMVDAT.IDX", "KVOMV.DRL", "KVOMV.DAT", "KVOMV.TAX"}) {
        const QString path = ProgramPath(QString::fromLatin1(name));
        if (!QFileInfo::exists(path))
            throw EMyException(QStringLiteral("Error finding ") + QString::fromLatin1(name) + QStringLiteral(" file.\n\n")
                               + QStringLiteral("The program's data files were not found in ") + ProgramDir()
                               + QStringLiteral(". Build the sample database with \"make run\", or set MOVARA_HOME to a folder that holds them."));
    }
    ctx.dataDate = ReadDataDate(ProgramPath(QStringLiteral("KVOMV.CRY")));
}
}  // namespace

void InitializeUnits(TAppContext &ctx)
{
    ctx.programDir = ProgramDir();
    ctx.loadDatabase = loadDatabase;
}
