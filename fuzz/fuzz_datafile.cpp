// One data file of the area database from outside bytes: the fixture database
// with that file replaced is loaded the way the program loads it, and every
// area is then read, found and (for averages) averaged.

#include "fuzzsupport.h"

#include "areas/cities.h"
#include "areas/areadatabase.h"
#include "areas/ui/zipsearch.h"
#include "areas/userave.h"
#include "base/errors.h"

#include <QCoreApplication>
#include <QFile>

#include <memory>

namespace {

const QString kFile = QStringLiteral(MOVARA_FUZZ_FILE);

void exercise(const QString &dir, bool readOnly)
{
    TDatabaseLoadOptions options;
    options.readOnly = readOnly;
    options.askRestore = [](const QString &) { return false; };
    std::unique_ptr<TRaData> db = TRaData::Load(dir, options);
    TCities &cities = db->Cities();
    const int n = std::min(cities.GetAreaCount(), 20000);
    for (int i = 1; i <= n; ++i) {
        const TCityDataRecord r = cities.AreaRecFromIndex(i, false);
        int idx = 0;
        db->FindCity(r.city, idx, false, true);
    }
    int idx = 0;
    db->FindCity(QStringLiteral("Brooklyn, New York"), idx, false, false);
}

void exerciseZip(const QString &dir)
{
    TZipTable table(dir + QStringLiteral("/Lumora/lm/zipdata.dat"));
    TZipCodeFileRec rec;
    for (const char *zip : {"00000", "10001", "90802", "99999", "A1B"})
        table.Search(QString::fromLatin1(zip), rec);
    for (int i = 0, n = std::min(table.RecordCount(), 1000); i < n; ++i)
        table.Record(i);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    const TFuzzDatabase &db = TFuzzDatabase::Instance();
    // A sound KVOMV.USR for the seed corpus: two averages and a deleted one.
    if (kFile == QLatin1String("KVOMV.USR") && qEnvironmentVariableIsSet("MOVARA_FUZZ_WRITE_SEED")) {
        std::unique_ptr<TRaData> data = TRaData::Load(db.Dir());
        data->UserAve().Update(QStringLiteral("Coast"), {}, {}, {},
                               {QStringLiteral("Los Angeles, California"), QStringLiteral("Long Beach, California")}, -1);
        data->UserAve().Update(QStringLiteral("Two Cities"), {}, {}, {},
                               {QStringLiteral("Brooklyn, New York"), QStringLiteral("Los Angeles, California")}, -1);
        data->UserAve().Update(QStringLiteral("Gone"), {}, {}, {}, {QStringLiteral("Brooklyn, New York")}, -1);
        data->UserAve().Delete(QStringLiteral("Gone"));
        QFile::copy(data->UserAve().FilePath(), qEnvironmentVariable("MOVARA_FUZZ_WRITE_SEED"));
        db.Restore(kFile);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TFuzzDatabase &db = TFuzzDatabase::Instance();
    // The command line's read-only load, then the program's, which may write
    // a repaired file back.
    for (const bool readOnly : {true, false}) {
        db.Replace(kFile, FuzzBytes(data, size));
        try {
            if (kFile.endsWith(QLatin1String("zipdata.dat")))
                exerciseZip(db.Dir());
            else
                exercise(db.Dir(), readOnly);
        } catch (const EMovaraError &) {
            // A refused file is the right answer to damaged bytes.
        }
        db.Restore(kFile);
        db.RemoveStrays();
        if (kFile.endsWith(QLatin1String("zipdata.dat")))
            break;
    }
    return 0;
}
