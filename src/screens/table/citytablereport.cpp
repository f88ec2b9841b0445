/*
 * Turns the city table into the text its report templates print. Variable maps a template
 * variable's id to a piece of the table: heading, base area, currency, a level, a row's name or
 * cell, the file name or the currency note. The row comes from the variable's loopIdx[1], the
 * level or cell from i[1] and the decimals of a cost from i[2]. CurrencyNote builds the
 * exchange-rate line from the table's currency and the currencies of its non-empty rows; the table
 * is only read.
 */
#include "screens/table/citytablereport.h"

#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/textutil.h"
#include "engine/context.h"
#include "engine/currency.h"
#include "report/rpttypes.h"

QString TCityTableReport::CurrencyNote() const
{
    // One rate for each currency other than the base area's: the table's
    // own first, then the rows' in their order.
    const TCountries &countries = t_.Context().db.Countries();
    const int b = t_.BaseCity().cntryIdx;
    const TCountryRec *bRec = countries.Country(b);
    const QString baseCurrency = bRec ? bRec->f.currency : QString();
    QList<int> shown;
    QStringList names, notes;
    auto add = [&](int c) {
        const TCountryRec *cRec = countries.Country(c);
        const QString plural = cRec ? cRec->f.currencyPlural : QString();
        // Skipped: index 0, the base area's own country, a country already shown, a currency
        // plural already listed, or a country whose currency name equals the base area's. So two
        // countries sharing a currency give one rate.
        if (c == 0 || c == b || shown.contains(c) || names.contains(plural) || (cRec && cRec->f.currency == baseCurrency))
            return;
        shown << c;
        names << plural;
        // The rate is the ratio of the two estimated exchange rates. For example, 6 against a base
        // of 2 gives "1 <base> = 3 <plural>"; a base estimate of 0 divides by 1 so the division
        // stays defined.
        long double divisor = EstExchgRate(countries, b);
        if (divisor == 0.0L)
            divisor = 1.0L;
        const long double rate = EstExchgRate(countries, c) / divisor;
        notes << QStringLiteral("1 ") + baseCurrency.left(25) + QStringLiteral(" = ") + FormatNumber(rate, 0, 5, true)
                     + QLatin1Char(' ') + plural;
    };
    // The table's own currency comes first, so its rate leads the note; rows follow in row order.
    add(t_.CurrencyId());
    for (int r = 1; r <= t_.LastRow(); ++r)
        if (!t_.Row(r).isEmpty())
            add(t_.Row(r).cntryIdx);
    return notes.join(QStringLiteral("; "));
}

std::optional<QString> TCityTableReport::Variable(const TVariable &v, const TTextWidth &width) const
{
    const int loop = v.loopIdx[1];
    switch (v.id) {
    case 0: {
        const QString kind = t_.ValueType() == vtPCT      ? QStringLiteral("Percentages")
                             : t_.ValueType() == vtPCTDIFF ? QStringLiteral("Percent Differentials")
                                                       : QStringLiteral("Annual Costs");
        return t_.ValueType() == vtCOSTS ? kind : QStringLiteral("Cost-of-Living ") + kind;
    }
    case 1: return t_.BaseCityName();
    case 2: return t_.CurrencyName();
    case 3: return TCityTable::CurrencyValueStr(t_.Earn(v.i[1]).v.toDouble(), 0);
    case 4: return QString::number(loop);
    case 5: return t_.AreaName(loop, width ? 800 : 0, width);
    case 6: {
        const Real48 c = t_.Cell(loop, v.i[1]);
        // A zero cell prints as empty text rather than "0".
        if (c.isZero())
            return QString();
        // Costs use the decimals the template gives in i[2]; percentages always get one.
        return TCityTable::CurrencyValueStr(c.toDouble(), t_.ValueType() == vtCOSTS ? v.i[2] : 1);
    }
    case 7: return fileName_.isEmpty() ? QStringLiteral("(no file)") : fileName_;
    case 8: return CurrencyNote();
    // "T" while the loop row is at or before the last row, so a template can end its row loop
    // there.
    case 10: return t_.LastRow() >= loop ? QStringLiteral("T") : QStringLiteral("F");
    case 11: return t_.Is_M_Used() ? QStringLiteral("(M = 1,000s)") : QString();
    // Answered here with empty text, so the common variables never see this id.
    case 999: return QString();
    default: return std::nullopt;
    }
}
