/*
 * Loads the sample database with a recorder that answers Yes, stops it from saving on close, and
 * builds the engine context and two-city cycle on it; the context takes its house defaults from
 * the cycle's earnings. Teardown runs in reverse order, since the cycle uses the context and the
 * context uses the database.
 */
#include "common/samplefixture.h"

#include "areas/cities.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"

#include <QTest>

QString TSampleFixture::SampleDir()
{
    return qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/data");
}

TSampleFixture::TSampleFixture()
    : messages(TRecordingMessages::Answering(TUserMessages::Answer::Yes))
{
    TDatabaseLoadOptions options;
    options.messages = messages.get();
    db = TRaData::Load(SampleDir(), options);
    db->SetSaveOnClose(false);
    ctx = std::make_unique<TEngineContext>(*db);
    cycle = std::make_unique<TTwoCityCycle>(*ctx, [this](const QString &text) { ShowInformation(db->Messages(), text); });
    ctx->InstallHouseDefaultsHook([this] { return cycle->EarnUS(); });
}

TSampleFixture::~TSampleFixture()
{
    cycle.reset();
    ctx.reset();
    db.reset();
}

TCityDataRecord TSampleFixture::Area(const QString &prefix, bool isBase)
{
    int idx = 0;
    // A prefix that finds nothing fails the running test and yields an empty record.
    if (!db->Cities().BinFindArea(prefix, idx, false, 0)) {
        QTest::qFail(qPrintable(QStringLiteral("no area ") + prefix), __FILE__, __LINE__);
        return {};
    }
    return db->CityRecFromIndex(idx, isBase);
}

void TSampleFixture::EditArea(int tag, const std::function<void(TCityDataRecord &)> &edit)
{
    TCityDataRecord base = cycle->Base(), dest = cycle->Dest();
    // Only the copy chosen by tag is edited; both go back, so the other area keeps its values.
    edit(tag == 0 ? base : dest);
    cycle->SetAreas(base, dest);
}

int CountryIndex(const TRaData &db, const QString &name)
{
    for (int i = 1; i <= db.Countries().AreaCount(); ++i)
        if (db.Countries().GetName(i) == name)
            return i;
    return 0;
}
