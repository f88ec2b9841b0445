#pragma once

#include "areas/records.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TRaData;
class TEngineContext;
class TTwoCityCycle;

// The area database of tests/fixtures/engine, with round numbers: the United
// States average spends exactly its earnings at every data level, so
// national-equivalent earnings equal the earnings there.
class TEngineFixture
{
public:
    TEngineFixture();
    ~TEngineFixture();

    static void WriteFiles(const QString &dir);

    // The area found by a prefix of its display name, loaded as base or
    // destination; the test fails when there is none.
    TCityDataRecord Area(const QString &prefix, bool isBase);
    // Base and destination taken, inputs and calculator created, one cycle run.
    void Start(const QString &base, const QString &dest);

    QTemporaryDir dir;
    std::unique_ptr<TRaData> db;
    std::unique_ptr<TEngineContext> ctx;
    std::unique_ptr<TTwoCityCycle> cycle;
    QStringList messages;
};
