/*
 * Gives the report engine its context: a presenter that writes to standard error when none is
 * passed in, the program folder, the notice lines and the texts of the shared report variables.
 * CommonReportVariable reads the personalization entries and the base and destination areas. It
 * stores the second member of the exchange pair in exchangeY, where it persists between calls.
 */
#include "report/reportcontext.h"

#include "base/progdir.h"
#include "base/textutil.h"

#include <QDateTime>

// fOwnMessages is declared before fMessages, so it is built first and get() already points at the
// owned presenter.
TReportContext::TReportContext()
    : fOwnMessages(std::make_unique<TStderrMessages>()), fMessages(fOwnMessages.get())
{
}

// Only a pointer is kept, so messages must outlive the context.
TReportContext::TReportContext(TUserMessages &messages) : fMessages(&messages)
{
}

TReportContext::~TReportContext() = default;

QString TReportContext::ProgramDir() const
{
    return IncludeTrailingSlash(programDir);
}

QStringList TReportContext::NoticeLines() const
{
    return {QStringLiteral("Copyright (c) KVO. All rights reserved."),
            QStringLiteral("The estimates are for planning only; verify them before making decisions."),
            QStringLiteral("The data may not be copied or distributed without permission.")};
}

QString CommonReportVariable(const TVariable &v, TReportContext &ctx)
{
    const auto &e = ctx.personalization.entries;
    // Adds a comma only to a filled entry, so an empty one gives no lone comma.
    auto withComma = [&](int k) {
        const QString s = e[size_t(k)];
        return s.isEmpty() ? s : s + QLatin1Char(',');
    };
    // Example: a base area of country 3 showing currency 3 and a destination of country 5 showing
    // 5 differ in display currency, so x is 3 and exchangeY is 5. When neither currency nor
    // country differ, x stays 0 and y keeps the value of an earlier request.
    if (v.id >= 100 && v.id <= 106) {
        // The exchange-rate pair, worked out anew for every request.
        const TReportContext::TArea b = ctx.BaseArea();
        const TReportContext::TArea d = ctx.DestinationArea();
        int x = 0;
        if (b.displayCurrency != d.displayCurrency) {
            x = b.displayCurrency;
            ctx.exchangeY = d.displayCurrency;
        } else if (b.country != d.country) {
            x = b.country;
            ctx.exchangeY = d.country;
        } else if (b.country != b.displayCurrency) {
            x = b.country;
            ctx.exchangeY = b.displayCurrency;
        }
        const int y = ctx.exchangeY;
        switch (v.id) {
        case 100:
            return x != 0 ? QStringLiteral("T") : QStringLiteral("F");
        case 101:
            return QStringLiteral("1.00");
        case 102: {
            const long double div = ctx.EstExchgRate(x);
            // The rate is y's estimate divided by x's, or 0 when x's estimate is 0.
            const long double rate = div == 0 ? 0 : ctx.EstExchgRate(y) / div;
            return FormatNumber(rate, 0, 5, true);
        }
        case 103:
            return ctx.DataDate().toString(QStringLiteral("MM/dd/yy"));
        case 104:
            return QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yy  hh:mm AP"));
        case 105:
            return ctx.CurrencyName(x, false);
        case 106:
            return ctx.CurrencyName(y, true);
        }
    }
    switch (v.id) {
    case 200:
        // Commas are removed from the company name.
        return ctx.personalization.isDefault ? QStringLiteral("MOVARA") : QString(e[TPersonalization::Company]).remove(QLatin1Char(','));
    case 201: return e[TPersonalization::FirstName];
    case 202: return withComma(TPersonalization::LastName);
    case 203: return withComma(TPersonalization::Title);
    case 204: return withComma(TPersonalization::Company);
    case 205: return withComma(TPersonalization::Address);
    case 206: return withComma(TPersonalization::City);
    case 207: return e[TPersonalization::State];
    case 208: return e[TPersonalization::Zip];
    case 209: return withComma(TPersonalization::Phone);
    case 210: return withComma(TPersonalization::Fax);
    case 211: return ctx.personalization.isDefault ? QStringLiteral("T") : QStringLiteral("F");
    case 212: return withComma(TPersonalization::EMail);
    case 350: return ctx.TaxResidencyCountry();
    case 996: return ctx.DataDate().toString(QStringLiteral("yyyy"));
    default:
        return NoHandlerVariableText(v);
    }
}
