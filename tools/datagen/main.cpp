// movara-data: builds the area database from its source tables and shows
// any of its files in readable form.

#include "databuilder.h"
#include "datadump.h"
#include "report/templatefile.h"
#include "sourcetable.h"
#include "validation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Serves both --help, which writes to stdout and exits 0, and wrong arguments, which write to
// stderr and exit 2.
void writeUsage(QTextStream &out)
{
    out << "usage: movara-data build SOURCE_DIR OUT_DIR\n"
           "       movara-data validate SOURCE_DIR [DATA_DIR]\n"
           "       movara-data dump FILE [--json]\n"
           "       movara-data scramble IN OUT\n"
           "Builds the Movara area database (sample data) from CSV source tables; checks the\n"
           "model's cost ratios of well-known pairs against published indexes\n"
           "(validation_pairs.csv) and its national records' category levels against the ICP\n"
           "levels (exit status 1 when one falls outside); prints a data file\n"
           "(KVOMV.CRY, .STS, .CTY, KVOMVDAT.IDX, KVOMV.DAT, .TAX, zipdata.dat, KVOMV.USR,\n"
           ".mvt tables) as CSV or JSON; or writes a report template in its scrambled form.\n";
}

int usage()
{
    QTextStream err(stderr);
    writeUsage(err);
    // Exit status 2 separates wrong arguments from failed commands, which exit 1.
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Drops the program name; --help and --version are honoured only when they are the sole
    // argument.
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args == QStringList{QStringLiteral("--help")}) {
        QTextStream out(stdout);
        writeUsage(out);
        return 0;
    }
    if (args == QStringList{QStringLiteral("--version")}) {
        QTextStream(stdout) << "movara-data " << MOVARA_VERSION_TEXT << '\n';
        return 0;
    }
    try {
        if (args.size() == 3 && args.at(0) == QLatin1String("build")) {
            // The timing covers both Build and Write.
            QElapsedTimer timer;
            timer.start();
            TDataBuilder builder(args.at(1));
            const QList<TBuiltFile> files = builder.Build();
            TDataBuilder::Write(files, args.at(2));
            QTextStream(stdout) << "movara-data: wrote " << files.size() << " files to " << args.at(2) << " in "
                                << timer.elapsed() << " ms\n";
            return 0;
        }
        if ((args.size() == 2 || args.size() == 3) && args.at(0) == QLatin1String("validate")) {
            // QTemporaryDir removes its folder when it leaves scope, so a database built here for
            // checking does not outlast the command.
            QTemporaryDir tmp;
            QString dataDir = args.size() == 3 ? args.at(2) : tmp.path() + QStringLiteral("/data");
            // The category check needs the model's tables; a folder of
            // validation pairs alone checks a built database's pairs.
            const bool model = QFileInfo::exists(args.at(1) + QStringLiteral("/country_economics.csv"));
            QList<TCategoryValidation> categories;
            // Builds when no data folder is given, or when the source folder holds the model. When
            // a data folder is given, the build only feeds the category check and nothing is
            // written.
            if (args.size() == 2 || model) {
                TDataBuilder builder(args.at(1));
                const QList<TBuiltFile> files = builder.Build();
                categories = ValidateCategories(builder.NationalChecks());
                if (args.size() == 2) {
                    if (!tmp.isValid())
                        throw EBuildError(QStringLiteral("cannot create a temporary folder: ") + tmp.errorString());
                    TDataBuilder::Write(files, dataDir);
                }
            }
            // The pairs are always checked against dataDir: the fresh build without a third
            // argument, the given folder with one.
            const QList<TValidationPair> pairs = ValidateDatabase(args.at(1), dataDir + QLatin1Char('/'));
            QTextStream out(stdout);
            out << ValidationTable(pairs);
            if (model)
                out << '\n' << CategoryTable(categories);
            const auto outside = std::count_if(pairs.begin(), pairs.end(), [](const TValidationPair &p) { return !p.within(); });
            const auto off = std::count_if(categories.begin(), categories.end(),
                                           [](const TCategoryValidation &c) { return !c.within(); });
            if (outside)
                err << "movara-data: " << outside << " of " << pairs.size() << " pairs outside their published range\n";
            if (off)
                err << "movara-data: " << off << " of " << categories.size() << " countries with a category outside its range\n";
            // Exits 1 when any pair or any country's category falls outside its range.
            return outside || off ? 1 : 0;
        }
        if (args.size() == 3 && args.at(0) == QLatin1String("scramble")) {
            QString error;
            if (!ScrambleTemplate(args.at(1), args.at(2), &error)) {
                err << "movara-data: " << error << '\n';
                return 1;
            }
            return 0;
        }
        if ((args.size() == 2 || args.size() == 3) && args.at(0) == QLatin1String("dump")) {
            const bool json = args.size() == 3 && args.at(2) == QLatin1String("--json");
            // The third argument must be exactly --json; anything else is a usage error.
            if (args.size() == 3 && !json)
                return usage();
            const QList<TDumpTable> tables = TDataDump::Read(args.at(1));
            const QByteArray text = (json ? TDataDump::ToJson(tables) : TDataDump::ToCsv(tables)).toUtf8();
            // Writes the UTF-8 bytes unchanged to stdout.
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            return 0;
        }
    } catch (const EMovaraError &e) {
        err << "movara-data: " << e.message() << '\n';
        return 1;
    } catch (const std::exception &e) {
        err << "movara-data: " << e.what() << '\n';
        return 1;
    }
    // An unknown command or the wrong number of arguments ends here with the usage text.
    return usage();
}
