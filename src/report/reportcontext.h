#pragma once

#include "base/messages.h"
#include "report/personalization.h"
#include "report/rpttypes.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What the report engine needs of the program: the data date, the two
// areas of the comparison, currencies, the tax residency and the
// personalization. The program's context implements the area and currency
// parts once the area database and engine are in; the defaults answer as
// if no areas were chosen.
class TReportContext
{
public:
    struct TArea
    {
        int country = 0;          // country index, 0 = none
        int displayCurrency = 0;  // index of the country whose currency is shown
    };

    // Without a presenter the report engine reports to standard error.
    TReportContext();
    explicit TReportContext(TUserMessages &messages);
    virtual ~TReportContext();
    TReportContext(const TReportContext &) = delete;
    TReportContext &operator=(const TReportContext &) = delete;

    // The presenter the report engine and its windows talk to the user through.
    TUserMessages &Messages() const { return *fMessages; }

    virtual QDate DataDate() const { return fDataDate; }
    // The program folder (ending with '/'): templates, the default
    // personalization and pictures are found or written there.
    virtual QString ProgramDir() const;
    virtual TArea BaseArea() const { return {}; }
    virtual TArea DestinationArea() const { return {}; }
    // EstExchgRate of a country's currency; 0 when unknown.
    virtual long double EstExchgRate(int country) const { Q_UNUSED(country); return 0; }
    virtual QString CurrencyName(int country, bool plural) const { Q_UNUSED(country); Q_UNUSED(plural); return QString(); }
    virtual QString TaxResidencyCountry() const { return QString(); }
    // The legal notice lines at the end of clipboard text.
    virtual QStringList NoticeLines() const;

    void SetDataDate(const QDate &d) { fDataDate = d; }

    // The folder ProgramDir answers unless a derived context knows better.
    QString programDir;
    TPersonalization personalization;
    // Shows a help topic by context number (the shell's help window).
    std::function<void(int)> showHelp;
    // The exchange-rate pair's y keeps its value between requests.
    int exchangeY = 0;

private:
    QDate fDataDate;
    std::unique_ptr<TUserMessages> fOwnMessages;
    TUserMessages *fMessages;
};

// The report variables every screen shares (ids 100-106, 200-212, 350, 996);
// any other id answers the text of a report without a variable handler.
QString CommonReportVariable(const TVariable &v, TReportContext &context);
