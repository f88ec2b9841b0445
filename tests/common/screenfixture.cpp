/*
 * Points the cycle at two areas found by name prefix, then builds and creates a two-city model on
 * the cycle and the shared state.
 */
#include "common/screenfixture.h"

#include "engine/twocitycycle.h"
#include "screens/twocity/twocitymodel.h"

TScreenFixture::TScreenFixture() : shared(std::make_unique<TTwoCityShared>()) {}

TScreenFixture::~TScreenFixture()
{
    model.reset();
}

void TScreenFixture::Open(const QString &base, const QString &dest)
{
    cycle->SetAreas(Area(base, true), Area(dest, false));
    model = std::make_unique<TTwoCityModel>(*cycle, *shared);
    model->Create();
}
