#pragma once

#include "report/reportcontext.h"

class TAppContext;

// The report engine's view of the program: the chosen areas, their
// currencies and the tax residency come from the area database and engine.
class TProgramReportContext : public TReportContext
{
public:
    explicit TProgramReportContext(TAppContext &ctx);

    QDate DataDate() const override;
    QString ProgramDir() const override;
    TArea BaseArea() const override;
    TArea DestinationArea() const override;
    long double EstExchgRate(int country) const override;
    QString CurrencyName(int country, bool plural) const override;
    QString TaxResidencyCountry() const override;

private:
    TAppContext &ctx_;
};
