#include "screens/ui/twocityfactory.h"

#include "areas/countries.h"
#include "engine/currency.h"
#include "screens/ui/twocityform.h"
#include "screens/ui/twocityservices.h"
#include "shell/core/appcontext.h"

QDate TEngineReportContext::DataDate() const
{
    return app_.dataDate.isValid() ? app_.dataDate : TReportContext::DataDate();
}

TReportContext::TArea TEngineReportContext::BaseArea() const
{
    if (!app_.engine)
        return {};
    return {app_.engine->baseCity.cntryIdx, app_.engine->baseCity.currency};
}

TReportContext::TArea TEngineReportContext::DestinationArea() const
{
    if (!app_.engine)
        return {};
    return {app_.engine->destCity.cntryIdx, app_.engine->destCity.currency};
}

long double TEngineReportContext::EstExchgRate(int country) const
{
    return app_.raData ? ::EstExchgRate(app_.raData->Countries(), country) : 0.0L;
}

QString TEngineReportContext::CurrencyName(int country, bool plural) const
{
    const TCountryRec *r = app_.raData ? app_.raData->Countries().Country(country) : nullptr;
    if (!r)
        return QString();
    return plural ? r->f.currencyPlural : r->f.currency;
}

QString TEngineReportContext::TaxResidencyCountry() const
{
    return app_.engine ? app_.engine->taxResidency.name : QString();
}

TChildForm *CreateTwoCityScreen(TAppContext &app, TTwoCityServices &services, TMainWindowApi *main, QWidget *parent)
{
    if (!app.engine)
        return nullptr;
    if (!services.report) {
        services.ownReport = std::make_unique<TEngineReportContext>(app);
        services.report = services.ownReport.get();
    }
    if (!services.report->showHelp)
        services.report->showHelp = services.showHelp;
    return new TTwoCityForm(main, *services.report, *app.engine, services, parent);
}
