#pragma once

#include "areas/records.h"
#include "base/messages.h"
#include "common/recordingmessages.h"

#include <QStringList>

#include <functional>
#include <memory>

class TRaData;
class TEngineContext;
class TTwoCityCycle;
class TTwoCityModel;
struct TTwoCityShared;

// The sample database with an engine and a two-city model on it; the
// country file is never written back.
class TScreenFixture
{
public:
    TScreenFixture();
    ~TScreenFixture();

    static QString SampleDir();
    // The area found by a prefix of its display name.
    TCityDataRecord Area(const QString &prefix, bool isBase);
    // Sets both areas and opens the model as the screen does.
    void Open(const QString &base, const QString &dest);
    // Changes the comparison's area of column tag (0 base, 1 destination)
    // as a test needs it; nothing is recalculated.
    void EditArea(int tag, const std::function<void(TCityDataRecord &)> &edit);

    std::unique_ptr<TRaData> db;
    std::unique_ptr<TEngineContext> ctx;
    // The program's comparison: the areas and household the screens show.
    std::unique_ptr<TTwoCityCycle> cycle;
    std::unique_ptr<TTwoCityShared> shared;
    std::unique_ptr<TTwoCityModel> model;
    std::shared_ptr<TRecordingMessages> messages;
};
