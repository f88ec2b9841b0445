/*
 * Loads the ICP 2021 category price levels and the ICP 2017 expenditure at PPPs. From them it
 * derives a country's household level as an expenditure-weighted mean of its category levels, and
 * scales the categories to a given all-items level. Level2021 and Rolled read only the two hashes
 * that the constructor fills, and both go through weights. A category without a published value is
 * stored as -1 and is then skipped or replaced.
 */
#include "icplevels.h"

#include "sourcetable.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char *const kKeys[TIcpLevels::Count] = {"food", "housing", "clothing", "health", "transport",
                                              "communication", "recreation", "education", "restaurants"};
// ICP 2017 headings of the same categories.
const char *const kHeadings[TIcpLevels::Count] = {"1101000", "9060000", "1103000", "9080000", "1107000",
                                                  "1108000", "9110000", "9120000", "1111000"};
// What the household buys as consumables: food, clothing, communication,
// recreation and restaurants.
constexpr std::array<int, 5> kConsumables{TIcpLevels::Food, TIcpLevels::Clothing, TIcpLevels::Communication,
                                          TIcpLevels::Recreation, TIcpLevels::Restaurants};

const QString kJson = QStringLiteral("icp2021_pli.json");

} // namespace

QString TIcpLevels::Code2021(const QString &iso3)
{
    // ICP 2021 writes Russia RUT and Kosovo KSV.
    if (iso3 == QLatin1String("RUS"))
        return QStringLiteral("RUT");
    // Every code other than RUS goes through Code2017, so Kosovo's code is mapped in both rounds.
    return Code2017(iso3);
}

QString TIcpLevels::Code2017(const QString &iso3)
{
    return iso3 == QLatin1String("XKX") ? QStringLiteral("KSV") : iso3;
}

TIcpLevels::TIcpLevels(const QString &sourceDir)
{
    QFile f(sourceDir + QLatin1Char('/') + kJson);
    if (!f.open(QIODevice::ReadOnly))
        throw EBuildError(QStringLiteral("%1: cannot be read: %2").arg(kJson, f.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (doc.isNull())
        throw EBuildError(QStringLiteral("%1: is not JSON: %2").arg(kJson, error.errorString()));
    const QJsonObject countries = doc.object().value(QLatin1String("countries")).toObject();
    if (countries.isEmpty())
        throw EBuildError(QStringLiteral("%1: countries: missing").arg(kJson));
    for (auto it = countries.begin(); it != countries.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        TRow row;
        for (int k = 0; k < Count; ++k) {
            const QJsonValue v = o.value(QLatin1String(kKeys[k]));
            // An absent key is allowed and stored as -1; a present key that is not a positive
            // number refuses the build.
            if (!v.isUndefined() && (!v.isDouble() || v.toDouble() <= 0))
                throw EBuildError(QStringLiteral("%1: %2: %3: needs a positive number").arg(kJson, it.key(), QLatin1String(kKeys[k])));
            row[k] = v.isUndefined() ? -1 : v.toDouble();
        }
        levels_.insert(it.key(), row);
    }
    // A missing USA row reads as all zeros, and a missing USA category reads as -1, so either one
    // fails the check of 100 below.
    const TRow us = levels_.value(QStringLiteral("USA"), TRow{});
    for (double v : us) {
        if (v != 100)
            throw EBuildError(QStringLiteral("%1: USA: every category must be 100 (levels over the United States)").arg(kJson));
    }

    const QString value = QStringLiteral("2017 [YR2017]");
    const TSourceTable t(sourceDir, QStringLiteral("icp2017_expenditure.csv"),
                         {QStringLiteral("Country Code"), QStringLiteral("Classification Code"),
                          QStringLiteral("Series Code"), value});
    for (const TSourceRow &row : t.rows()) {
        // Expenditure at PPPs is what the household buys at common prices:
        // the weights of its categories.
        if (row.text(QStringLiteral("Classification Code")) != QLatin1String("PP.CD"))
            continue;
        const QString series = row.text(QStringLiteral("Series Code"));
        int k = 0;
        while (k < Count && series != QLatin1String(kHeadings[k]))
            ++k;
        if (k == Count)
            continue;
        const QString code = row.text(QStringLiteral("Country Code"));
        auto it = spending_.find(code);
        if (it == spending_.end()) {
            TRow blank;
            // A country's row starts at -1 in every category, so headings without a row, and cells
            // marked "..", stay unpublished.
            blank.fill(-1);
            it = spending_.insert(code, blank);
        }
        if (row.text(value) != QLatin1String(".."))
            (*it)[k] = row.number(value, 0, 1e9);
    }
    // The world row is required because weights falls back to it.
    if (!spending_.contains(QStringLiteral("WLD")))
        t.fail(1, QStringLiteral("Country Code"), QStringLiteral("the world (WLD) row is needed"));
}

std::array<double, TIcpLevels::Count> TIcpLevels::weights(const QString &iso3) const
{
    // The country's own shares where ICP 2017 gives every category, else
    // the world's.
    TRow w = spending_.value(Code2017(iso3));
    // A country absent from spending_ reads as all zeros and counts as incomplete, so it takes the
    // world's weights.
    bool complete = spending_.contains(Code2017(iso3));
    for (double v : w)
        complete = complete && v > 0;
    if (!complete)
        w = spending_.value(QStringLiteral("WLD"));
    return w;
}

double TIcpLevels::Level2021(const QString &iso3) const
{
    const TRow l = levels_.value(Code2021(iso3));
    const TRow w = weights(iso3);
    double sum = 0, weight = 0;
    for (int k = 0; k < Count; ++k) {
        // Uses only categories with both a level and a weight above zero. For example, food 80
        // with weight 2 and housing 60 with weight 1 give (160 + 60) / 3 ≈ 73.3; with no usable
        // category the answer is 100.
        if (l[k] > 0 && w[k] > 0) {
            sum += w[k] * l[k];
            weight += w[k];
        }
    }
    return weight > 0 ? sum / weight : 100;
}

TCategoryLevels TIcpLevels::Rolled(const QString &iso3, double priceLevel) const
{
    TCategoryLevels c;
    const auto found = levels_.constFind(Code2021(iso3));
    if (found == levels_.cend())
        return c;
    const TRow &l = *found;
    const TRow w = weights(iso3);
    // A category a country lacks takes the household level.
    const double all = Level2021(iso3);
    auto at = [&](int k) { return l[k] > 0 ? l[k] : all; };
    // The factor also turns US = 100 into US = 1. For example, with a household level of 80 and a
    // price level of 60, roll is 0.0075, so a category at 80 becomes 0.6.
    const double roll = priceLevel / all / 100;
    double goods = 0, weight = 0;
    // Consumables are the weighted mean of the five consumable categories, scaled by the same
    // roll.
    for (int k : kConsumables) {
        goods += w[k] * at(k);
        weight += w[k];
    }
    c.consumables = roll * goods / weight;
    c.transport = roll * at(Transport);
    c.health = roll * at(Health);
    c.housing = roll * at(Housing);
    return c;
}
