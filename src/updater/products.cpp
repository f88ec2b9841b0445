/*
 * Holds the fixed table of the seven products, plus three helpers: one that looks up a feature
 * code by program name, a version comparison and command-line parsing. Product numbers 1 to 7
 * index the table in manifest order. FeatureFromAppName walks the same table. CompareVersions and
 * ParseCommandLine work on strings alone and touch no shared state.
 */
#include "updater/products.h"

#include "base/settings.h"

namespace {
const std::array<TProductDef, kProductCount> &table()
{
    // Built once, on the first call. Entry n-1 is product n, so the order here must match the
    // manifest's order.
    static const std::array<TProductDef, kProductCount> products = {{
        {"Terrasol", keys::KvotsWinDir, "kvotswin.exe", "TS", "TS",
         "Download progress for the Terrasol Installation program.", "Kvotswin.exe"},
        {"Paybrook", keys::KvopbWinDir, "kvopbwin.exe", "PB", "PB",
         "Download progress for the Paybrook Installation program.", "Kvopbwin.exe"},
        {"Crestline", keys::KvoclWinDir, "kvoclwin.exe", "CL", "CL",
         "Download progress for the Crestline program.", "Kvoclwin.exe"},
        {"Movara", keys::KvomvWinDir, "kvomvwin.exe", "MV", "MV",
         "Download progress for the Movara Installation program.", "Kvomvwin.exe"},
        {"Jobvane", keys::KvojvDir, "kvojv.exe", "JV", "KVOJV",
         "Download progress for the Jobvane Installation program.", "kvojv.exe"},
        {"Civica", keys::KvofyDir, "kvofy.exe", "FY", "FY", "Download for the Civica program.", "Kvofy.exe"},
        {"Lumora", keys::Location, "kvo.exe", "LM", "LM",
         "Download progress for the Lumora Installation program.", "Kvo.exe"},
    }};
    return products;
}
}  // namespace

const TProductDef &Product(int number)
{
    // at() throws std::out_of_range outside 1..7. Product(0) asks for index -1, which converts to
    // a huge size_t and throws rather than reading past the array.
    return table().at(number - 1);
}

QString FeatureFromAppName(const QString &appName)
{
    // The first matching entry wins. Every other name must match exactly, so "KVOTSWIN.EXE" finds
    // nothing.
    for (const TProductDef &p : table()) {
        // The Jobvane name has always been matched ignoring case.
        const Qt::CaseSensitivity cs = p.feature == QLatin1String("JV") ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (appName.compare(p.appName, cs) == 0)
            return p.feature;
    }
    return {};
}

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        const qlonglong x = i < pa.size() ? pa[i].trimmed().toLongLong() : 0;
        const qlonglong y = i < pb.size() ? pb[i].trimmed().toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

TCommandLine ParseCommandLine(const QStringList &args)
{
    TCommandLine cl;
    cl.args = args;
    // With args {"win2","3","/v"}, "win2" in first place sets win2 and verbose. "3" is skipped,
    // and "/v" still matches. Without a leading win2, "ts" is added as "TS".
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i].trimmed();
        if (a.compare(QLatin1String("/v"), Qt::CaseInsensitive) == 0) {
            cl.verbose = true;
        } else if (a.compare(QLatin1String("/a"), Qt::CaseInsensitive) == 0) {
            cl.all = true;
        } else if (a.compare(QLatin1String("win2"), Qt::CaseInsensitive) == 0) {
            cl.verbose = true;
            if (i == 0)
                cl.win2 = true;
        } else if (!(cl.win2 && i > 0)) {
            cl.forcedCodes.append(a.toUpper());
        }
    }
    return cl;
}
