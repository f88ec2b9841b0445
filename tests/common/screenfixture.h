#pragma once

#include "common/samplefixture.h"

#include <QString>

#include <memory>

class TTwoCityModel;
struct TTwoCityShared;

// The sample fixture with a two-city model on its comparison.
class TScreenFixture : public TSampleFixture
{
public:
    TScreenFixture();
    ~TScreenFixture() override;

    // Sets both areas and opens the model as the screen does.
    void Open(const QString &base, const QString &dest);

    std::unique_ptr<TTwoCityShared> shared;
    std::unique_ptr<TTwoCityModel> model;
};
