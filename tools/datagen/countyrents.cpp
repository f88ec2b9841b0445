/*
 * Gathers two-bedroom Fair Market Rents for each five-digit county code from HUD's table. The
 * constructor folds every row into its county's Sum, either as the county's own row (subdivision
 * 99999) or as one more town. Rent then derives the county's figure from that Sum, and Line gives
 * a row to name in messages.
 */
#include "countyrents.h"

#include "sourcetable.h"

TCountyRents::TCountyRents(const QString &sourceDir)
{
    const QString file = QLatin1String(FileName);
    const TSourceTable t(sourceDir, file, {QStringLiteral("stusps"), QStringLiteral("fips"),
                                           QStringLiteral("pop2022"), QStringLiteral("fmr_2")});
    for (const TSourceRow &row : t.rows()) {
        // State, county and county subdivision: 2, 3 and 5 digits, read as
        // text (the leading zero counts); 99999 is the whole county.
        const QString fips = row.text(QStringLiteral("fips"));
        // With ten digits, fips.left(5) is always the state and county part: "0900112345" gives
        // county 9001.
        bool digits = fips.size() == 10;
        for (const QChar c : fips)
            digits = digits && c.isDigit();
        if (!digits)
            row.fail(QStringLiteral("fips"), QStringLiteral("\"%1\" is not a ten-digit FIPS code").arg(fips));
        const int county = fips.left(5).toInt();
        const double rent = double(row.integer(QStringLiteral("fmr_2"), 1, 100000));
        const double people = double(row.integer(QStringLiteral("pop2022"), 0, 100000000));
        Sum &s = counties_[county];
        // The first row of a county sets its line; a whole-county row replaces it below.
        if (!line_.contains(county))
            line_.insert(county, row.line());
        if (fips.endsWith(QLatin1String("99999"))) {
            if (s.whole)
                row.fail(QStringLiteral("fips"), QStringLiteral("%1 appears twice").arg(fips));
            s.whole = true;
            s.rent = rent;
            line_.insert(county, row.line());
        } else {
            s.weighted += rent * people;
            s.people += people;
            s.rent += rent;
            ++s.towns;
        }
    }
}

std::optional<double> TCountyRents::Rent(int countyFips) const
{
    const auto it = counties_.constFind(countyFips);
    if (it == counties_.cend())
        return std::nullopt;
    if (it->whole)
        return it->rent;
    // Towns without people (unorganised territories) count alike only when
    // no town of the county has any.
    return it->people > 0 ? it->weighted / it->people : it->rent / it->towns;
}
