#pragma once

#include "areas/records.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TRaData;
class TCalcContext;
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
    // Base and destination taken, a new household made, one cycle run, and
    // the cycle's state mirrored.
    void Start(const QString &base, const QString &dest);
    // The cycle's areas, household and prices copied into ctx's working set,
    // for tests of the calculator's parts.
    void Mirror();

    QTemporaryDir dir;
    std::unique_ptr<TRaData> db;
    // The engine settings the cycle prices with; also a working set of its
    // own (areas, inputs, calculator) for the tests of the parts.
    std::unique_ptr<TCalcContext> ctx;
    std::unique_ptr<TTwoCityCycle> cycle;
    QStringList messages;
};
