/*
 * Answers the report engine's questions from the app context: the stored date and folder, the
 * areas of the two-city comparison, and currency facts from the area database. Each answer falls
 * back to an empty or zero value while the part of the context it needs is missing.
 */
#include "shell/core/programreportcontext.h"

#include "areas/countries.h"
#include "engine/currency.h"
#include "engine/twocitycycle.h"
#include "shell/core/appcontext.h"

TProgramReportContext::TProgramReportContext(TAppContext &ctx) : TReportContext(ctx.Messages()), ctx_(ctx)
{
}

QDate TProgramReportContext::DataDate() const
{
    return ctx_.dataDate;
}

QString TProgramReportContext::ProgramDir() const
{
    return ctx_.programDir;
}

TReportContext::TArea TProgramReportContext::BaseArea() const
{
    // A comparison without a base city counts as no area and gives a default TArea.
    if (!ctx_.twoCity || ctx_.twoCity->Base().city.isEmpty())
        return {};
    return {ctx_.twoCity->Base().cntryIdx, ctx_.twoCity->Base().currency};
}

TReportContext::TArea TProgramReportContext::DestinationArea() const
{
    if (!ctx_.twoCity || ctx_.twoCity->Dest().city.isEmpty())
        return {};
    return {ctx_.twoCity->Dest().cntryIdx, ctx_.twoCity->Dest().currency};
}

long double TProgramReportContext::EstExchgRate(int country) const
{
    // The country is checked before the rate lookup; an unknown index or no database gives 0.
    if (!ctx_.raData || !ctx_.raData->Countries().Country(country))
        return 0;
    return ::EstExchgRate(ctx_.raData->Countries(), country);
}

QString TProgramReportContext::CurrencyName(int country, bool plural) const
{
    const TCountryRec *c = ctx_.raData ? ctx_.raData->Countries().Country(country) : nullptr;
    if (!c)
        return {};
    return plural ? c->f.currencyPlural : c->f.currency;
}

QString TProgramReportContext::TaxResidencyCountry() const
{
    return ctx_.engine ? ctx_.engine->taxResidency.name : QString();
}
