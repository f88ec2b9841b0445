#include "shell/core/programreportcontext.h"

#include "areas/countries.h"
#include "engine/currency.h"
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
    if (!ctx_.engine || ctx_.engine->baseCity.city.isEmpty())
        return {};
    return {ctx_.engine->baseCity.cntryIdx, ctx_.engine->baseCity.currency};
}

TReportContext::TArea TProgramReportContext::DestinationArea() const
{
    if (!ctx_.engine || ctx_.engine->destCity.city.isEmpty())
        return {};
    return {ctx_.engine->destCity.cntryIdx, ctx_.engine->destCity.currency};
}

long double TProgramReportContext::EstExchgRate(int country) const
{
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
