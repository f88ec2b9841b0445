/*
 * Loads the sample database, builds an engine context and two-city comparison on it, and tears
 * them down in dependency order. The constructor prepares the database, context, cycle and shared
 * state, but not the model. Open sets both areas and only then creates and fills the model. The
 * recorder answers Yes to every question the loading asks.
 */
#include "screenfixture.h"

#include "areas/cities.h"
#include "areas/areadatabase.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "screens/twocity/twocitymodel.h"

#include <QTest>

QString TScreenFixture::SampleDir()
{
    // qEnvironmentVariable gives an empty string when the variable is unset, leaving just "/data".
    return qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/data");
}

TScreenFixture::TScreenFixture()
    : messages(TRecordingMessages::Answering(TUserMessages::Answer::Yes))
{
    TDatabaseLoadOptions options;
    options.messages = messages.get();
    db = TRaData::Load(SampleDir(), options);
    // Keeps the sample files unchanged when the database closes.
    db->SetSaveOnClose(false);
    ctx = std::make_unique<TEngineContext>(*db);
    // The cycle reports its information text through the database's messages.
    cycle = std::make_unique<TTwoCityCycle>(*ctx, [this](const QString &text) { ShowInformation(db->Messages(), text); });
    // The house-defaults hook reads the current cycle's EarnUS on each call.
    ctx->InstallHouseDefaultsHook([this] { return cycle->EarnUS(); });
    shared = std::make_unique<TTwoCityShared>();
}

TScreenFixture::~TScreenFixture()
{
    // Reverse of construction: the model uses the cycle, the cycle uses the context, and the
    // context uses the database.
    model.reset();
    cycle.reset();
    ctx.reset();
    db.reset();
}

TCityDataRecord TScreenFixture::Area(const QString &prefix, bool isBase)
{
    int idx = 0;
    // On no match this records a test failure but returns an empty record, so the caller keeps
    // running with it.
    if (!db->Cities().BinFindArea(prefix, idx, false, 0)) {
        QTest::qFail(qPrintable(QStringLiteral("no area ") + prefix), __FILE__, __LINE__);
        return {};
    }
    return db->CityRecFromIndex(idx, isBase);
}

void TScreenFixture::EditArea(int tag, const std::function<void(TCityDataRecord &)> &edit)
{
    TCityDataRecord base = cycle->Base(), dest = cycle->Dest();
    // Both areas are copied and only one copy is edited: tag 0 picks the base, any other value the
    // destination. SetAreas then writes both back.
    edit(tag == 0 ? base : dest);
    cycle->SetAreas(base, dest);
}

void TScreenFixture::Open(const QString &base, const QString &dest)
{
    cycle->SetAreas(Area(base, true), Area(dest, false));
    // Built after the areas are set so that Create fills it from them.
    model = std::make_unique<TTwoCityModel>(*cycle, *shared);
    model->Create();
}
