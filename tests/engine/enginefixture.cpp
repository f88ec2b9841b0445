/*
 * Builds the engine test fixture. It writes the "engine" fixture files into a temporary folder,
 * loads the area database from them, and creates an engine context and a two-city cycle on top,
 * with the cycle's messages collected in messages. Area looks an area up by name prefix, and Start
 * uses it to set the base, create the engine and run the cycle.
 */
#include "enginefixture.h"

#include "areas/fixture.h"

#include "areas/cities.h"
#include "areas/areadatabase.h"
#include "engine/context.h"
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
    ctx = std::make_unique<TEngineContext>(*db);
    ctx->InstallHouseDefaultsHook();
    cycle = std::make_unique<TTwoCityCycle>(*ctx, [this](const QString &m) { messages << m; });
}

TEngineFixture::~TEngineFixture()
{
    // The cycle goes first, then the context, since the cycle was built on *ctx and the context on
    // *db.
    cycle.reset();
    ctx.reset();
}

TCityDataRecord TEngineFixture::Area(const QString &prefix, bool isBase)
{
    int idx = 0;
    // An unknown prefix aborts the whole test run through qFatal, not just the current test.
    if (!db->Cities().BinFindArea(prefix, idx, false, 0))
        qFatal("fixture area not found: %s", qPrintable(prefix));
    return db->CityRecFromIndex(idx, isBase);
}

void TEngineFixture::Start(const QString &base, const QString &dest)
{
    const TCityDataRecord b = Area(base, true);
    const TCityDataRecord d = Area(dest, false);
    ctx->baseCity = b;
    ctx->CreateEngine();
    cycle->Start(b, d);
}
