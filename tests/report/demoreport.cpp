/*
 * Supplies a demonstration report. The template is read from tests/report/demo.prt under the
 * directory named by MOVARA_SOURCE_DIR, with a one-line notice if that file cannot be opened.
 * DemoReportVariable answers ids 50 to 56 from the row number of loop level 1 and passes every
 * other id on to CommonReportVariable.
 */
#include "demoreport.h"

#include "report/reportcontext.h"

#include <QFile>

namespace {
constexpr int DemoRows = 90;
}

QByteArray DemoReportTemplate()
{
    QFile f(qEnvironmentVariable("MOVARA_SOURCE_DIR") + QStringLiteral("/tests/report/demo.prt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("Demonstration template missing.\r\n");
}

QString DemoReportVariable(const TVariable &v, TReportContext &context)
{
    const int row = qMax(1, v.loopIdx[1]);
    // Example: at row 3, amount(10 + 3, 7) gives 13 × 1000 + 21 % 1000 = 13021, which is formatted
    // with the locale's digit grouping.
    const auto amount = [row](int base, int step) {
        return QStringLiteral("%L1").arg(base * 1000 + (row * step) % 1000);
    };
    switch (v.id) {
    case 50: return row <= DemoRows ? QStringLiteral("T") : QStringLiteral("F");
    case 51: return QStringLiteral("Area %1").arg(row);
    case 52: return row % 2 ? QStringLiteral("T") : QStringLiteral("F");
    case 53: return amount(10 + row, 7);
    case 54: return amount(5 + row % 9, 13);
    case 55: return amount(20 + row % 5, 3);
    case 56: return amount(40 + row, 11);
    default: return CommonReportVariable(v, context);
    }
}
