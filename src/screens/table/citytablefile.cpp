#include "screens/table/citytablefile.h"

#include "areas/areadatabase.h"
#include "base/filelock.h"
#include "base/fileutil.h"
#include "base/settings.h"
#include "engine/context.h"
#include "engine/numbers.h"
#include "screens/table/citytable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <vector>

using eng::L;

namespace {
constexpr char kIdCurrent[] = "\x0aKVO KVOMVX";
constexpr char kIdOlder[] = "\x0aKVO KVOMVW";
// Stored levels beyond this cannot come from the income-level dialog; a file
// holding them is damaged (and would overflow the currency conversion).
constexpr long double kMaxStoredLevel = 100000000.0L;

const QString &NotATableFile()
{
    static const QString text =
        QStringLiteral("The file you are attempting to read is not an KVOMV table file.");
    return text;
}

// The stored name as the current database calls the area: older files name
// the national averages differently. The averages are found by their display
// names, which carry the country.
QString FixName(const TRaData &db, const QString &name)
{
    const QString upper = name.toUpper();
    // The Canadian average is tested first: its old name also contains
    // "NATIONAL AVERAGE" and must not turn into the United States average.
    if (upper.contains(QLatin1String("CANADIAN NATIONAL")))
        return db.CityName(db.CanNatCity(), false, 0);
    if (upper.contains(QLatin1String("NATIONAL AVERAGE")))
        return db.CityName(db.USNatCity(), false, 0);
    return name;
}
} // namespace

void TCityTableFile::SetFileName()
{
    if (ICityTableHost *host = t_.Host())
        host->ShowTableFileName(QStringLiteral("File: ") + QFileInfo(fFileDirName).fileName().toLower());
}

void TCityTableFile::TakeFileName(const QString &path)
{
    fFileDirName = path;
    fCTFileName = QFileInfo(path).fileName().left(79);
    SetFileName();
}

QByteArray TCityTableFile::Encode(const TCityTable &table)
{
    constexpr int MaxRows = TCityTable::MaxRows;
    constexpr int Levels = TCityTable::Levels;
    int last = 0;
    for (int r = MaxRows; r >= 1 && last == 0; --r)
        if (!table.IsRowEmpty(r))
            last = r;
    QByteArray out(HeaderBytes + NameBytes + Levels * TEarnRec::Size + last * NameBytes, '\0');
    char *p = out.data();
    std::copy_n(kIdCurrent, HeaderBytes, p);
    p += HeaderBytes;
    rec::putShortString(p, NameBytes - 1, table.BaseCityName());
    p += NameBytes;
    for (int i = 1; i <= Levels; ++i, p += TEarnRec::Size)
        table.Earn(i).write(p);
    for (int r = 1; r <= last; ++r, p += NameBytes)
        rec::putShortString(p, NameBytes - 1, table.AreaName(r));
    return out;
}

bool TCityTableFile::SaveToDisk(const QString &pfName)
{
    TUserMessages &messages = t_.Context().db.Messages();
    // The whole path is kept: cutting it to the old 79 characters would
    // write somewhere the user did not choose.
    // Two windows (or programs) saving the same file write one after the other.
    const TFileLock lock(pfName);
    if (!lock.IsLocked()) {
        ShowError(messages, lock.ErrorMessage());
        return false;
    }
    QString error;
    if (!SaveFileAtomically(pfName, Encode(t_), &error)) {
        // The table stays modified: it is not on disk.
        ShowError(messages, error);
        return false;
    }
    TakeFileName(pfName);
    BackupCopy(pfName, QStringLiteral("MV"));
    t_.SetModified(false);
    return true;
}

bool TCityTableFile::LoadFromDisk(const QString &pfName, bool badIdMes)
{
    constexpr int MaxRows = TCityTable::MaxRows;
    constexpr int Levels = TCityTable::Levels;
    const TRaData &db = t_.Context().db;
    QFile f(pfName);
    if (!f.exists())
        return false;
    auto refuse = [&] {
        if (badIdMes)
            ShowError(db.Messages(), NotATableFile());
        return false;
    };
    if (!f.open(QIODevice::ReadOnly))
        return refuse();
    // A table file holds at most 99 rows of 61 bytes: nothing more is read.
    const qint64 maxSize = HeaderBytes + NameBytes + Levels * TEarnRec::Size + qint64(MaxRows) * NameBytes;
    const QByteArray bytes = f.read(maxSize + 1);
    const bool readOk = f.error() == QFileDevice::NoError;
    f.close();

    int nameBytes = 0;
    if (bytes.startsWith(QByteArray(kIdCurrent, HeaderBytes)))
        nameBytes = NameBytes;
    else if (bytes.startsWith(QByteArray(kIdOlder, HeaderBytes)))
        nameBytes = OldNameBytes;
    if (nameBytes == 0)
        return refuse();
    // The file ends after its last row: a size between rows, or beyond 99
    // rows, is a file cut short or run on, whose rows cannot be trusted.
    const qint64 fixed = HeaderBytes + nameBytes + Levels * TEarnRec::Size;
    if (!readOk || bytes.size() < fixed || (bytes.size() - fixed) % nameBytes != 0
        || (bytes.size() - fixed) / nameBytes > MaxRows) {
        if (badIdMes)
            ShowError(db.Messages(), QStringLiteral("The table file %1 is damaged: its size does not match "
                                                    "its layout.").arg(QDir::toNativeSeparators(pfName)));
        return false;
    }

    // Everything is checked before the table changes, so a damaged file
    // leaves the table as it was.
    const char *p = bytes.constData() + HeaderBytes;
    auto nameAt = [&](const char *q, bool &ok) {
        ok = std::uint8_t(*q) <= nameBytes - 1;
        return rec::getShortString(q, nameBytes - 1);
    };
    bool ok = true;
    const QString baseName = FixName(db, nameAt(p, ok));
    if (!ok)
        return refuse();
    p += nameBytes;
    TCityTable::TLevels levels{};
    for (int i = 1; i <= Levels; ++i, p += TEarnRec::Size) {
        levels[i] = TEarnRec::decode(p);
        const long double usv = L(levels[i].usv);
        if (!(usv >= 0.0L && usv <= kMaxStoredLevel))
            return refuse();
    }
    QStringList names;
    const char *end = bytes.constData() + bytes.size();
    while (end - p >= nameBytes) {
        const QString name = nameAt(p, ok);
        if (!ok)
            return refuse();
        names << name;
        p += nameBytes;
    }

    // An empty name keeps its row empty; an area the database no longer
    // has is left out.
    bool found = false;
    std::optional<TCityDataRecord> base = t_.LoadByName(baseName, true, found);
    if (!found)
        base.reset();
    std::vector<TCityDataRecord> rows;
    for (const QString &stored : names) {
        if (stored.isEmpty()) {
            rows.emplace_back();
            continue;
        }
        const TCityDataRecord city = t_.LoadByName(FixName(db, stored), false, found);
        if (found)
            rows.push_back(city);
    }
    t_.Restore(base, levels, rows);
    TakeFileName(pfName);
    t_.SetModified(nameBytes == OldNameBytes);
    return true;
}

bool TCityTableFile::UserSaveToDisk()
{
    if (!t_.HasRows()) {
        ShowError(t_.Context().db.Messages(), QStringLiteral("Table is empty."));
        return false;
    }
    ICityTableHost *host = t_.Host();
    if (!host)
        return false;
    const QString name = host->SaveTableFileName(fFileDirName);
    return !name.isEmpty() && SaveToDisk(name);
}

bool TCityTableFile::UserLoadFromDisk()
{
    ICityTableHost *host = t_.Host();
    if (!host)
        return false;
    const QString name = host->LoadTableFileName(fFileDirName);
    return !name.isEmpty() && LoadFromDisk(name, true);
}

std::optional<TUserMessages::Answer> TCityTableFile::CheckModified()
{
    if (!t_.Modified())
        return std::nullopt;
    const TUserMessages::Answer a = t_.Context().db.Messages().ask(
        QStringLiteral("The \"Cost-of-Living Table By Earnings\" and the \"Estimated Per Diems\" table have been "
                       "modified.  Save changes?"),
        true, TUserMessages::Answer::Yes);
    // A save that did not happen (dialog cancelled, write failed) must not
    // let the program close over the unsaved table.
    if (a == TUserMessages::Answer::Yes && !UserSaveToDisk())
        return TUserMessages::Answer::Cancel;
    return a;
}

void TCityTableFile::LoadSettings()
{
    if (!settings::TableFileName.exists())
        return;
    fFileDirName = settings::TableFileName.get();
    LoadFromDisk(fFileDirName, false);
}

bool TCityTableFile::SaveSettings()
{
    const std::optional<TUserMessages::Answer> a = CheckModified();
    settings::TableFileName.set(fFileDirName);
    return a != TUserMessages::Answer::Cancel;
}
