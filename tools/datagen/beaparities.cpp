/*
 * Reads all-items regional price parities into two lookups, one keyed by state name and one by
 * metropolitan CBSA code, from whichever of the two tables the source folder holds. The
 * constructor fills both once and records which tables existed. State and Metro only look values
 * up, and return nothing for a name or code that was not read.
 */
#include "beaparities.h"

#include "sourcetable.h"

#include <QFileInfo>

TBeaParities::TBeaParities(const QString &sourceDir)
{
    const QString all = QStringLiteral("RPPs: All items");
    if (QFileInfo::exists(sourceDir + QLatin1Char('/') + QLatin1String(StateFile))) {
        hasStates_ = true;
        const QString year = QStringLiteral("2023");
        const TSourceTable t(sourceDir, QLatin1String(StateFile),
                             {QStringLiteral("GeoName"), QStringLiteral("LineCode"), QStringLiteral("Description"), year});
        for (const TSourceRow &row : t.rows()) {
            // BEA's footer notes are rows without a line code.
            if (row.isBlank(QStringLiteral("LineCode")))
                continue;
            // Only rows with line code 5 are kept for each state. A second such row of the same
            // state replaces the first in the hash, and a value outside 1 to 1000 fails the row.
            if (row.text(QStringLiteral("LineCode")) == QLatin1String("5"))
                states_.insert(row.text(QStringLiteral("GeoName")), row.number(year, 1, 1000));
        }
    }
    if (QFileInfo::exists(sourceDir + QLatin1Char('/') + QLatin1String(MetroFile))) {
        hasMetros_ = true;
        const QString value = QStringLiteral("RPP 2023");
        const TSourceTable t(sourceDir, QLatin1String(MetroFile),
                             {QStringLiteral("GeoFIPS"), QStringLiteral("Description"), value});
        for (const TSourceRow &row : t.rows()) {
            if (row.text(QStringLiteral("Description")) == all)
                metros_.insert(int(row.integer(QStringLiteral("GeoFIPS"), 0, 99999)), row.number(value, 1, 1000));
        }
    }
}

std::optional<double> TBeaParities::State(const QString &name) const
{
    const auto it = states_.constFind(name);
    return it == states_.cend() ? std::nullopt : std::optional<double>(*it);
}

std::optional<double> TBeaParities::Metro(int cbsa) const
{
    const auto it = metros_.constFind(cbsa);
    return it == metros_.cend() ? std::nullopt : std::optional<double>(*it);
}
