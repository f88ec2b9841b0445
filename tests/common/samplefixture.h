#pragma once

#include "areas/records.h"
#include "base/messages.h"
#include "common/recordingmessages.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TRaData;
class TEngineContext;
class TTwoCityCycle;

// The sample database with an engine and the program's comparison on it;
// the country file is never written back.
class TSampleFixture
{
public:
    TSampleFixture();
    virtual ~TSampleFixture();
    TSampleFixture(const TSampleFixture &) = delete;
    TSampleFixture &operator=(const TSampleFixture &) = delete;

    static QString SampleDir();
    // The area found by a prefix of its display name.
    TCityDataRecord Area(const QString &prefix, bool isBase);
    // Changes the comparison's area of column tag (0 base, 1 destination)
    // as a test needs it; nothing is recalculated.
    void EditArea(int tag, const std::function<void(TCityDataRecord &)> &edit);

    std::unique_ptr<TRaData> db;
    std::unique_ptr<TEngineContext> ctx;
    // The program's comparison: the areas and household the screens show.
    std::unique_ptr<TTwoCityCycle> cycle;
    std::shared_ptr<TRecordingMessages> messages;
};

// The index of the country of that name in db, 0 when there is none.
int CountryIndex(const TRaData &db, const QString &name);
