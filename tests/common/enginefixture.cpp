/*
 * Prepares the engine for tests on the engine fixture's database. The files are built into the
 * fixture's own temporary folder and loaded, then wrapped in a calculation context and a two-city
 * cycle whose messages collect in messages. Start runs a cycle for a base and a destination found
 * by name prefix. Mirror then copies the cycle's areas, household and results into the context's
 * own inputs and calculator.
 */
#include "common/enginefixture.h"

#include "common/areafixture.h"

#include "areas/cities.h"
#include "areas/areadatabase.h"
#include "engine/calccontext.h"
#include "engine/calccosts.h"
#include "engine/userinputs.h"
#include "engine/twocitycycle.h"

#include <QTest>

void TEngineFixture::WriteFiles(const QString &dir)
{
    TFixture(QStringLiteral("engine")).Write(dir);
}

TEngineFixture::TEngineFixture()
{
    WriteFiles(dir.path());
    db = TRaData::Load(dir.path());
    ctx = std::make_unique<TCalcContext>(*db);
    cycle = std::make_unique<TTwoCityCycle>(*ctx, [this](const QString &m) { messages << m; });
    // The hook reaches cycle through this, so it follows whichever cycle Start installs later.
    ctx->InstallHouseDefaultsHook([this] { return cycle->EarnUS(); });
}

TEngineFixture::~TEngineFixture()
{
    // Resetting here destroys cycle and ctx while messages still exists for the cycle's callback;
    // as the last member declared, messages would otherwise be destroyed first.
    cycle.reset();
    ctx.reset();
}

TCityDataRecord TEngineFixture::Area(const QString &prefix, bool isBase)
{
    int idx = 0;
    if (!db->Cities().BinFindArea(prefix, idx, false, 0))
        qFatal("fixture area not found: %s", qPrintable(prefix));
    return db->CityRecFromIndex(idx, isBase);
}

void TEngineFixture::Start(const QString &base, const QString &dest)
{
    const TCityDataRecord b = Area(base, true);
    const TCityDataRecord d = Area(dest, false);
    // A new household each time, as the program has at its start.
    cycle = std::make_unique<TTwoCityCycle>(*ctx, [this](const QString &m) { messages << m; });
    cycle->Start(b, d);
    Mirror();
}

void TEngineFixture::Mirror()
{
    const TTwoCityCycle::THousehold &h = cycle->Household();
    const TPricingResult &r = cycle->Result();
    ctx->baseCity = cycle->Base();
    ctx->destCity = cycle->Dest();
    // The old calculator is dropped before inputs is replaced, because it was built on the
    // previous inputs.
    ctx->calc.reset();
    ctx->inputs = std::make_unique<TUserInputs>(*ctx, h.user, h.defaults, h.earnUS, h.earnings, ctx->baseCity.currency);
    ctx->calc = std::make_unique<TCalcCosts>(*ctx, *ctx->inputs);
    TCalcCosts &calc = *ctx->calc;
    // The calculator's fields are copied from the cycle's result, not computed again, so tests of
    // the parts start from the cycle's prices.
    calc.baseCityCntryIdx = ctx->baseCity.cntryIdx;
    calc.toCityCntryIdx = ctx->destCity.cntryIdx;
    calc.fBaseCity = ctx->baseCity;
    calc.fNatCity = r.national;
    calc.fBaseCost = r.baseCost;
    calc.fDestCost = r.destCost;
    calc.fNatCost = r.natCost;
    calc.fDiffCost = r.diffCost;
    calc.fMiscAdj = r.miscAdj;
    calc.fNatEarn = r.natEarn;
    calc.fStruc = r.segment;
    calc.TaxEqualize = r.taxEqualized;
}
