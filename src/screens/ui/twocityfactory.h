#pragma once

#include "report/reportcontext.h"

class QWidget;
class TAppContext;
class TChildForm;
class TMainWindowApi;
struct TTwoCityServices;

// The report engine's view of the program: data date, the two areas, their
// currencies and the tax residency, read from the program's context.
class TEngineReportContext : public TReportContext
{
public:
    explicit TEngineReportContext(TAppContext &app) : app_(app) {}

    QDate DataDate() const override;
    TArea BaseArea() const override;
    TArea DestinationArea() const override;
    long double EstExchgRate(int country) const override;
    QString CurrencyName(int country, bool plural) const override;
    QString TaxResidencyCountry() const override;

private:
    TAppContext &app_;
};

// The screen of tab 0, "Two City Comparison".
TChildForm *CreateTwoCityScreen(TAppContext &app, TTwoCityServices &services, TMainWindowApi *main,
                                QWidget *parent);
