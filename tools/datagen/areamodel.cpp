#include "areamodel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::array<double, 18> kLimits{10000, 24000, 36000, 48000, 60000, 72000, 84000, 96000, 100000,
                                         200000, 300000, 400000, 500000, 600000, 700000, 800000, 900000,
                                         999999};

std::uint16_t u16(double v)
{
    return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L));
}

} // namespace

double TAreaModel::RateAt(const TTaxRow &row, double e)
{
    int k = 17;
    for (int i = 0; i < 18; ++i) {
        if (kLimits[i] >= e) {
            k = i;
            break;
        }
    }
    k = std::max(k, 1);
    const double lo = row[k - 1], hi = row[k];
    const double slope = (hi - lo) / (kLimits[k] - kLimits[k - 1]);
    return lo + slope * (e - kLimits[k - 1]);
}

double TAreaModel::NationalTaxShare(const TNationalTax &tax, double e)
{
    double x0 = 15080, y0 = tax.low, x1 = tax.thresholdEarnings, y1 = tax.threshold;
    if (e > tax.thresholdEarnings) {
        x0 = tax.thresholdEarnings;
        y0 = tax.threshold;
        x1 = 1000000;
        y1 = tax.top;
    }
    const double slope = x1 == x0 ? 0 : (y1 - y0) / (x1 - x0);
    const double rate = y0 + (e - x0) * slope;
    return rate * 0.01 + tax.social * 0.01 * std::min(e, tax.ceiling) / e;
}

TcolDataType TAreaModel::Make(const TInput &in, TShares *priced, std::array<double, 4> *budget)
{
    const TEconomics &e = in.econ;
    const TEconomics &ref = *in.reference;
    TcolDataType d;
    d.aveHouse = static_cast<std::int32_t>(std::lround(e.house));
    d.allwnc_wh = u16(e.lodging);
    d.allwnc_woh = u16(e.mie);
    // Where land is dear a small home keeps more of the large one's value.
    d.sqftFac = u16(std::clamp(1550 - 67 * (e.house / ref.house - 1), 1350.0, 1600.0));
    d.rentFac = u16(1000 * e.rent / ref.rent);
    d.utilFac = u16(e.util);
    constexpr std::array<double, 4> rentShape{0.78, 0.86, 1.15, 1.45};
    for (int i = 0; i < 4; ++i)
        d.rent[i] = u16(e.rent * rentShape[i]);
    const double abs = e.price / 100;
    d.opCost_7 = u16(12000 * 0.18 * (1 + 0.5 * (abs - 1)));
    d.pTax_7 = u16(e.autoPropertyTax);
    d.reg_7 = u16(e.registration >= 0 ? e.registration : 150 * abs);
    d.ins_7 = u16(e.autoInsurance >= 0 ? e.autoInsurance : 1500 * abs);
    d.pTax_4 = u16(e.propertyTax);
    d.main_4 = u16(e.maintenance);
    d.ins_4 = u16(e.homeInsurance);

    const TEconomics &us = in.prices ? *in.prices : ref;
    const double housing = in.housing >= 0 ? in.housing : HousingPrice(e, us);
    // The engine adds a quarter (consumables) and a fifth (health) of the
    // record per person above the country's household size; the record
    // describes that household, so a family of four costs what the prices say.
    const double famGoods = 1 + 0.25 * (4 - in.famSize) / in.famSize;
    const double famHealth = 1 + 0.2 * (4 - in.famSize) / in.famSize;
    const std::array<double, 5> factor{housing, 1, in.consumables / famGoods, in.transport,
                                       in.health * in.healthScale / famHealth};
    const TShares &n = *in.shares;
    for (int j = 0; j < 4; ++j) {
        double national = 0;
        for (int r = 0; r < 5; ++r)
            national += n[r][j];
        // Miscellaneous is the United States' remainder everywhere (the
        // program copies the national row); no priced row makes up for it.
        const double misc = 1e6 - national;
        std::array<double, 5> v{};
        for (int r = 0; r < 5; ++r) {
            if (r == 1) {
                double tax;
                if (in.bracket) {
                    const double own = RateAt(*in.stateRow, Levels[j]) + in.localRate;
                    tax = n[r][j] + (own - RateAt(*in.nationalRow, Levels[j])) * 100;
                } else {
                    tax = NationalTaxShare(in.nationalTax, Levels[j]) * 1e6;
                }
                v[r] = std::max(tax, 0.0);
            } else {
                v[r] = n[r][j] * factor[r];
            }
            if (priced)
                (*priced)[r][j] = v[r];
        }
        // A country whose household cannot buy the priced basket with what
        // the taxes leave of its earnings (the lowest data levels of dear
        // countries) buys less of everything alike: its national record's
        // four priced rows share the room in the proportions of their
        // prices, and every area of the country takes the same scale, so
        // that a dear city stays dearer than its country.
        double scale = in.budget[j];
        if (scale < 0) {
            const double room = BudgetRoom - v[1];
            const double basket = v[0] + v[2] + v[3] + v[4];
            scale = basket > room ? std::max(room, 0.0) / basket : 1.0;
        }
        if (budget)
            (*budget)[j] = scale;
        for (int r = 0; r < 5; ++r)
            d.pcts[r][j] = static_cast<std::int32_t>(std::lround(r == 1 ? v[r] : v[r] * scale));
        d.pcts[5][j] = static_cast<std::int32_t>(std::lround(misc));
    }
    return d;
}

double TAreaModel::HousingPrice(const TEconomics &e, const TEconomics &us)
{
    return std::pow(0.5 * e.house / us.house + 0.3 * e.rent / us.rent + 0.2 * e.util / us.util, 0.8);
}

TAreaModel::TCategoryPrices TAreaModel::CategoryPrices(double price, double rentRelative, bool northAmerica)
{
    double nonRent;
    if (northAmerica) {
        nonRent = 100 + 0.5 * (price - 100);
    } else {
        // Actual and imputed rents weigh about 17 % of household consumption.
        constexpr double w = 0.17;
        nonRent = std::max((price - w * 100 * rentRelative) / (1 - w), 0.3 * price);
    }
    const double p = nonRent / 100;
    // Goods trade and vary less than local services (Balassa-Samuelson).
    return {100 * std::pow(p, 0.7), 100 * std::pow(p, 1.3), 100 * std::pow(p, 0.85)};
}

TEconomics TAreaModel::NonMetro(const TEconomics &state)
{
    if (state.nonMetroPrice <= 0)
        return state;
    TEconomics e = state;
    const double gap = state.nonMetroPrice / state.price;
    e.price = state.nonMetroPrice;
    e.rent = state.rent * std::pow(gap, 3);
    e.house = state.house * std::pow(gap, 4);
    return e;
}

TEconomics TAreaModel::Sized(const TEconomics &base, double population, bool northAmerica)
{
    const double s = std::clamp(std::log10(std::max(population, 1.0) / 50000), -1.3, 1.5);
    TEconomics e = base;
    e.price *= 1 + (northAmerica ? 0.03 : 0.06) * s;
    e.house *= 1 + (northAmerica ? 0.10 : 0.18) * s;
    e.rent *= 1 + (northAmerica ? 0.06 : 0.12) * s;
    return e;
}

TEconomics TAreaModel::Blend(const TEconomics &own, const TEconomics &metro, double miles, bool otherState)
{
    double w = std::clamp((60 - miles) / 45, 0.0, 1.0);
    if (otherState)
        w /= 2;
    if (w <= 0)
        return own;
    auto mix = [w](double a, double b) { return w * b + (1 - w) * a; };
    TEconomics e = own;
    e.price = mix(own.price, metro.price);
    e.house = mix(own.house, metro.house);
    e.rent = mix(own.rent, metro.rent);
    if (miles < 40) {
        e.lodging = metro.lodging;
        e.mie = metro.mie;
    }
    return e;
}

double TAreaModel::Miles(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double rad = 3.14159265358979323846 / 180;
    const double c = std::sin(lat1 * rad) * std::sin(lat2 * rad)
                     + std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::cos((lon2 - lon1) * rad);
    return 3959 * std::acos(std::clamp(c, -1.0, 1.0));
}
