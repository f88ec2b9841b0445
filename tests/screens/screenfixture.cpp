#include "screenfixture.h"

#include "areas/cities.h"
#include "areas/areadatabase.h"
#include "engine/context.h"
#include "screens/twocitymodel.h"

#include <QTest>

QString TScreenFixture::SampleDir()
{
    return qEnvironmentVariable("MOVARA_BINARY_DIR") + QStringLiteral("/data");
}

TScreenFixture::TScreenFixture()
    : messages(TRecordingMessages::Answering(TUserMessages::Answer::Yes))
{
    TDatabaseLoadOptions options;
    options.messages = messages.get();
    db = TRaData::Load(SampleDir(), options);
    db->SetSaveOnClose(false);
    ctx = std::make_unique<TEngineContext>(*db);
    ctx->InstallHouseDefaultsHook();
    shared = std::make_unique<TTwoCityShared>();
}

TScreenFixture::~TScreenFixture()
{
    model.reset();
    ctx.reset();
    db.reset();
}

TCityDataRecord TScreenFixture::Area(const QString &prefix, bool isBase)
{
    int idx = 0;
    if (!db->Cities().BinFindArea(prefix, idx, false, 0)) {
        QTest::qFail(qPrintable(QStringLiteral("no area ") + prefix), __FILE__, __LINE__);
        return {};
    }
    return db->CityRecFromIndex(idx, isBase);
}

void TScreenFixture::Open(const QString &base, const QString &dest)
{
    ctx->baseCity = Area(base, true);
    ctx->destCity = Area(dest, false);
    ctx->CreateEngine();
    model = std::make_unique<TTwoCityModel>(*ctx, *shared);
    model->Create();
}
