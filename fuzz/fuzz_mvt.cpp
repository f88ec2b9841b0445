// A table file (.mvt) from outside bytes, loaded into the city table on the
// fixture database.

#include "fuzzsupport.h"

#include "areas/areadatabase.h"
#include "base/messages.h"
#include "engine/context.h"
#include "engine/twocitycycle.h"
#include "screens/table/citytable.h"
#include "screens/table/citytablefile.h"

#include <QCoreApplication>
#include <QFile>

namespace {
// This class stays silent for every message and answers every question with its default, so a load
// never waits on a prompt.
class TQuietMessages : public TUserMessages
{
public:
    void show(Kind, const QString &) override {}
    Answer ask(const QString &, bool, Answer defaultAnswer) override { return defaultAnswer; }
};

struct TTableWorld
{
    // Each object is built on the one before it. Members are declared in the same order, so they
    // are destroyed in reverse, and messages, which the load options point at, outlives db.
    TTableWorld()
    {
        TDatabaseLoadOptions options;
        options.readOnly = true;
        options.messages = &messages;
        db = TRaData::Load(TFuzzDatabase::Instance().Dir(), options);
        ctx = std::make_unique<TEngineContext>(*db);
        cycle = std::make_unique<TTwoCityCycle>(*ctx);
        // The hook captures this and reads cycle, so it is installed only after cycle exists.
        ctx->InstallHouseDefaultsHook([this] { return cycle->EarnUS(); });
        cycle->SetBaseArea(db->USNatCity());
        table = std::make_unique<TCityTable>(*ctx);
        table->SetComparison(cycle.get());
        file = std::make_unique<TCityTableFile>(*table);
    }
    TQuietMessages messages;
    std::unique_ptr<TRaData> db;
    std::unique_ptr<TEngineContext> ctx;
    std::unique_ptr<TTwoCityCycle> cycle;
    std::unique_ptr<TCityTable> table;
    std::unique_ptr<TCityTableFile> file;
};

// Returns true only when the whole array was written.
bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The world is built once and reused, so each input starts from whatever table state earlier
    // inputs left behind.
    static TTableWorld world;
    TCityTable &t = *world.table;
    TCityTableFile &file = *world.file;
    const QString path = FuzzScratchDir() + QStringLiteral("/fuzz.mvt");
    if (!Write(path, FuzzBytes(data, size)))
        return 0;
    // A snapshot of the table's encoding, taken so a refused load can be checked for side effects.
    const QByteArray before = TCityTableFile::Encode(t);
    if (!file.LoadFromDisk(path, true)) {
        // A refused file leaves the table as it was.
        if (TCityTableFile::Encode(t) != before)
            __builtin_trap();
        return 0;
    }
    // A loaded table must never exceed MaxRows rows.
    if (t.LastRow() > TCityTable::MaxRows)
        __builtin_trap();
    // What was loaded saves in the current layout and loads back the same.
    const QByteArray saved = TCityTableFile::Encode(t);
    // Round trip: the table is saved in the current layout and reloaded. The encoding must match
    // the saved one, and a fresh load must not leave the table marked as modified.
    if (!Write(path, saved) || !file.LoadFromDisk(path, true) || TCityTableFile::Encode(t) != saved || t.Modified())
        __builtin_trap();
    return 0;
}
