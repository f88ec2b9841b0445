#pragma once

#include "base/real48.h"
#include "engine/twocitycycle.h"
#include "report/reportcontext.h"
#include "report/rpttypes.h"

#include <QStringList>

#include <array>

class TEngineContext;
class TReportProcessor;
class TTwoCityModel;

// What the two-city reports read: a snapshot of one priced comparison (the
// areas as priced, the prices, the screen's fields and the included-area
// lists) taken when the report starts; the area database supplies names and
// rates. The screen and the command line fill it from their cycle.
struct TTwoCityReportInput
{
    TEngineContext *ctx = nullptr;
    TCityDataRecord base, dest;
    TPricingResult result;
    QString name;
    TTwoCityCycle::TForm form;
    QStringList baseList, destList;
    bool totalCostEqualsEarnings = false;

    static TTwoCityReportInput FromModel(const TTwoCityModel &model);
    // The command line's comparison; the lists come from the area database.
    static TTwoCityReportInput FromCycle(const TTwoCityCycle &cycle);
};

// One area's housing block: rates r[1..10] and amounts a[1..10].
struct THouseReportBlock
{
    std::array<Real48, 11> r{};
    std::array<Real48, 11> a{};
};
// V: the area's category 7 amount (house value in its display currency).
THouseReportBlock MakeHouseReportBlock(const TEngineContext &ctx, const TCityDataRecord &city, long double V);

// The report data block and the variables of the two-city reports.
class TTwoCityReport
{
public:
    TTwoCityReport(TTwoCityReportInput input, TReportContext &common);

    // Clears and refills the data block.
    void Prepare();
    // PrepareTwoCityReport: the block, then the processor asks this report.
    void Install(TReportProcessor &proc);
    // Hands the processor's variables to this report again (the chart
    // pages install their own) and clears its other hooks.
    void Attach(TReportProcessor &proc);
    QString Variable(TReportProcessor *proc, const TVariable &v);

    const TTwoCityReportInput &Input() const { return in_; }
    bool Own() const { return in_.form.own; }
    // Either area is a user-defined average (the list report applies).
    bool HasUserDefined() const;
    QString RowLabel(int row) const;
    // The amount text of grid row, column (1..3) as the report prints it.
    QString AmountText(int row, int col) const;
    bool AmountUserSet(int row, int col) const;

    // The data block.
    std::array<Real48, 4> sums{};     // 1 base, 2 destination, 3 differentials
    std::array<Real48, 7> rowPct{};   // grid rows 0..5, then the sum of 3..5
    bool userNote = false;
    bool houseNote = false;
    int exX = 0, exY = 0;
    THouseReportBlock baseHouse, destHouse;

private:
    QString Star(int row, int col);

    TTwoCityReportInput in_;
    TReportContext &common_;
};
