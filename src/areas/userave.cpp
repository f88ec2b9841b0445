#include "areas/userave.h"

#include "areas/cities.h"
#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/datafiles.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "base/filelock.h"
#include "base/fileutil.h"
#include "base/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Before 1 July 2000 (day 36708) the file used the shorter record layout.
constexpr double kNewLayoutDay = 36708;

QStringList AreaList(const TUserAveFileRec &r)
{
    QStringList list;
    const int count = std::min<int>(r.count, TUserAveFileRec::MaxAreas);
    for (int i = 0; i < count; ++i)
        list << r.areas[i];
    return list;
}

qint64 RecordCount(const QByteArray &bytes)
{
    return bytes.size() < TUserAveFileRec::HeaderSize ? 0 : (bytes.size() - TUserAveFileRec::HeaderSize) / TUserAveFileRec::Size;
}

// The header date, and whether it is one a program writes (not NaN,
// infinite, denormal or beyond any date).
double HeaderDate(const QByteArray &bytes, bool &sound)
{
    const double d = rec::getDouble(bytes.constData());
    sound = std::isfinite(d) && (d == 0 || std::isnormal(d)) && std::fabs(d) < 3.0e6;
    return d;
}

// The record size of the file's layout (the older one before July 2000).
qint64 LayoutRecordSize(const QByteArray &bytes)
{
    if (bytes.size() < TUserAveFileRec::HeaderSize)
        return TUserAveFileRec::Size;
    bool sound = false;
    const double d = HeaderDate(bytes, sound);
    return sound && d < kNewLayoutDay ? TUserAveFileRec::OldSize : TUserAveFileRec::Size;
}

qint64 WholeRecordsOf(const QByteArray &bytes)
{
    return bytes.size() < TUserAveFileRec::HeaderSize ? 0
                                                        : (bytes.size() - TUserAveFileRec::HeaderSize) / LayoutRecordSize(bytes);
}

// Empty for a sound store (none at all, or a header and whole records);
// otherwise what is wrong with it, naming the file.
QString StoreDamage(const QString &path, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    const QString file = QDir::toNativeSeparators(path);
    if (bytes.size() < TUserAveFileRec::HeaderSize)
        return QStringLiteral("The file %1 is damaged: it is cut off inside its header (%2 bytes).")
            .arg(file).arg(bytes.size());
    const qint64 size = LayoutRecordSize(bytes);
    const qint64 tail = (bytes.size() - TUserAveFileRec::HeaderSize) % size;
    if (tail == 0)
        return QString();
    return QStringLiteral("The file %1 is damaged: it ends in an incomplete record (%2 of %3 bytes).")
        .arg(file).arg(tail).arg(size);
}

TUserAveFileRec RecordAt(const QByteArray &bytes, qint64 idx)
{
    return TUserAveFileRec::decode(bytes.constData() + TUserAveFileRec::offset(idx));
}

// The store as read; empty when there is none. Reading never writes.
QByteArray ReadStore(const QString &path)
{
    if (!QFile::exists(path))
        return QByteArray();
    return ReadDataFile(path);
}

// The store is small: every change rewrites it whole, so a crash or a full
// disk leaves the previous copy.
void WriteStore(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!SaveFileAtomically(path, bytes, &error))
        throw EWriteError(error);
}

} // namespace

// The store's lock for the life of a change; changes made inside another
// (Update writing through AddToFile) share the outer one.
class TStoreLock
{
public:
    explicit TStoreLock(TUserAve &store) : store_(store)
    {
        if (store_.FLockDepth == 0) {
            auto lock = std::make_unique<TFileLock>(store_.FilePath());
            lock->Check();
            store_.FLock = std::move(lock);
        }
        ++store_.FLockDepth;
    }
    ~TStoreLock()
    {
        if (--store_.FLockDepth == 0)
            store_.FLock.reset();
    }
    TStoreLock(const TStoreLock &) = delete;
    TStoreLock &operator=(const TStoreLock &) = delete;

private:
    TUserAve &store_;
};

TUserAve::TUserAve(TRaData *owner, const QString &dir)
    : TArea(AreaUserAve), Owner(owner), FDir(dir)
{
    FBrowseTitle = QStringLiteral("All User-Defined Averages");
}

TUserAve::~TUserAve() = default;

QString TUserAve::FilePath() const
{
    return DataFilePath(FDir, QLatin1String(DataFile::UserAverages));
}

QString TUserAve::BackupPath() const
{
    return DataBackupFolder(FDir, QStringLiteral("MV")) + QLatin1String(DataFile::UserAverages);
}

bool TUserAve::BackupIsSound() const
{
    try {
        const QByteArray bytes = ReadStore(BackupPath());
        return bytes.size() >= TUserAveFileRec::HeaderSize && StoreDamage(BackupPath(), bytes).isEmpty();
    } catch (const EMovaraError &) {
        return false;
    }
}

void TUserAve::Repair(TUserAveRepair how)
{
    TStoreLock lock(*this);
    RepairLocked(how);
}

void TUserAve::RepairLocked(TUserAveRepair how)
{
    const QString path = FilePath();
    const QByteArray bytes = ReadStore(path);
    if (StoreDamage(path, bytes).isEmpty()) {
        FDamage.clear();
        return;
    }
    QByteArray repaired;
    if (how == TUserAveRepair::RestoreBackup) {
        if (!BackupIsSound())
            throw EUserAveError(QStringLiteral("There is no sound backup copy of %1 (%2).")
                                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(BackupPath())));
        repaired = ReadStore(BackupPath());
    } else if (bytes.size() < TUserAveFileRec::HeaderSize) {
        // Nothing whole is left: an empty store dated with the data.
        repaired = QByteArray(TUserAveFileRec::HeaderSize, '\0');
        rec::putDouble(repaired.data(), DataDateDays());
    } else {
        repaired = bytes.left(TUserAveFileRec::HeaderSize + WholeRecordsOf(bytes) * LayoutRecordSize(bytes));
    }
    WriteStore(path, repaired);
    FDamage.clear();
}

bool TUserAve::AskRepair(const QString &damage, qint64 wholeRecords, bool offerBackup)
{
    const QString keep = wholeRecords == 1 ? QStringLiteral("the whole record")
                                           : QStringLiteral("the %1 whole records").arg(wholeRecords);
    TUserMessages &m = Owner->Messages();
    TUserAveRepair how = TUserAveRepair::KeepWholeRecords;
    if (offerBackup && BackupIsSound()) {
        const TUserMessages::Answer a = m.ask(
            damage + QStringLiteral("\n\nYes: restore the averages from the backup copy %1.\nNo: keep %2 and drop "
                                    "the incomplete one.\nCancel: leave the file as it is for now; user-defined "
                                    "averages cannot be changed until it is repaired.")
                         .arg(QDir::toNativeSeparators(BackupPath()), keep),
            true, TUserMessages::Answer::Cancel);
        if (a == TUserMessages::Answer::Cancel)
            return false;
        how = a == TUserMessages::Answer::Yes ? TUserAveRepair::RestoreBackup : TUserAveRepair::KeepWholeRecords;
    } else {
        const TUserMessages::Answer a = m.ask(
            damage + QStringLiteral("\n\nKeep %1 and drop the incomplete one? Until the file is repaired, "
                                    "user-defined averages cannot be changed.").arg(keep),
            false, TUserMessages::Answer::No);
        if (a != TUserMessages::Answer::Yes)
            return false;
    }
    try {
        RepairLocked(how);
    } catch (const EMovaraError &e) {
        ShowError(m, e.message());
        return false;
    }
    return true;
}

void TUserAve::CheckWritable()
{
    const QString path = FilePath();
    const QByteArray bytes = ReadStore(path);
    const QString damage = StoreDamage(path, bytes);
    if (damage.isEmpty())
        return;
    // The averages in memory are those of the whole records: keeping them is
    // the one repair that leaves memory and file alike.
    if (FInteractive && AskRepair(damage, WholeRecordsOf(bytes), false))
        return;
    FDamage = damage;
    FWholeRecords = WholeRecordsOf(bytes);
    throw EUserAveError(damage + QStringLiteral(" User-defined averages cannot be changed until it is repaired."));
}

QString TUserAve::FullAreaNameStr(int i) const
{
    return i >= 1 && i <= int(FData.size()) ? FData[i - 1].city.left(AreaStringLen) : QString();
}

double TUserAve::DataDateDays() const
{
    return DateToDays(Owner->Countries().DataDate());
}

QByteArray TUserAve::ConvertOldLayout(const QByteArray &old)
{
    QByteArray out = old.left(TUserAveFileRec::HeaderSize);
    const qsizetype count = (old.size() - TUserAveFileRec::HeaderSize) / TUserAveFileRec::OldSize;
    for (qsizetype i = 0; i < count; ++i)
        TUserAveFileRec::decodeOld(old.constData() + TUserAveFileRec::HeaderSize + i * TUserAveFileRec::OldSize)
            .encode(out);
    return out;
}

void TUserAve::LoadUserDefs(bool writeBack)
{
    const QString path = FilePath();
    FInteractive = writeBack;
    if (writeBack) {
        // The program asks how to repair a damaged file before it loads it.
        const QByteArray probe = ReadStore(path);
        const QString damage = StoreDamage(path, probe);
        if (!damage.isEmpty()) {
            try {
                TStoreLock lock(*this);
                AskRepair(damage, WholeRecordsOf(probe), true);
            } catch (const EMovaraError &e) {
                ShowWarning(Owner->Messages(), e.message());
            }
        }
    }
    // The program writes back what it brings up to date: nobody may change
    // the file between its reading and that writing.
    std::optional<TStoreLock> lock;
    QString lockError;
    auto takeLock = [&] {
        try {
            lock.emplace(*this);
        } catch (const EMovaraError &e) {
            // Told only when there is something to write back.
            lockError = e.message();
        }
    };
    // Nothing stored yet leaves nothing to write back, and then no lock is
    // taken: a lock file costs a flush to disk.
    if (writeBack && QFileInfo(path).size() >= TUserAveFileRec::HeaderSize)
        takeLock();
    QByteArray original = ReadStore(path);
    if (writeBack && !lock && lockError.isEmpty() && original.size() >= TUserAveFileRec::HeaderSize) {
        // Another program stored averages meanwhile: read them under the lock.
        takeLock();
        original = ReadStore(path);
    }
    FDamage = StoreDamage(path, original);
    FWholeRecords = WholeRecordsOf(original);
    if (!FDamage.isEmpty()) {
        // Loaded as far as its whole records go; left as it is on disk. The
        // program's user has just been asked about it.
        writeBack = false;
        if (!FInteractive)
            ShowWarning(Owner->Messages(),
                        FDamage + QStringLiteral(" Its whole records are used; user-defined averages cannot be "
                                                 "changed until it is repaired."));
    }
    if (original.size() < TUserAveFileRec::HeaderSize)
        return;   // nothing stored yet
    // A header no program writes (NaN, infinite, denormal, beyond any date)
    // counts as "data changed": every average is recomputed.
    bool headerSound = false;
    const double previous = HeaderDate(original, headerSound);
    QByteArray bytes = headerSound && previous < kNewLayoutDay ? ConvertOldLayout(original) : original;

    const double current = DataDateDays();
    rec::putDouble(bytes.data(), current);
    const bool recompute = !headerSound || std::floor(previous) != std::floor(current);

    const qint64 count = RecordCount(bytes);
    for (qint64 i = 0; i < count; ++i) {
        TUserAveFileRec r = RecordAt(bytes, i);
        r.count = std::min<std::uint16_t>(r.count, TUserAveFileRec::MaxAreas);
        bool renamed = false;
        for (int k = 0; k < r.count; ++k) {
            const QString &s = r.areas[k];
            if (s.isEmpty())
                continue;
            const int kind = s.at(0).unicode();
            const TArea *list = kind == AreaCounties ? static_cast<const TArea *>(&Owner->Counties())
                : kind == AreaCities ? static_cast<const TArea *>(&Owner->Cities()) : nullptr;
            const QString newName = list ? list->AreaNameUpdateFor(s.mid(1)) : QString();
            if (!newName.isNull()) {
                r.areas[k] = (s.left(1) + newName).left(AreaStringLen);
                renamed = true;
            }
        }
        if (renamed)
            r.writeAreas(bytes.data() + TUserAveFileRec::offset(i) + TUserAveFileRec::AreasOffset);
        if (r.name.isEmpty()) {
            AddToDeletedList(AreaList(r), r.count, int(i));
            continue;
        }
        if (recompute) {
            bool allFound = false, delAve = false, delAll = false;
            int usrState = r.usrStateIdx, cntry = r.cntryIdx;
            try {
                r.data = Owner->Cities().AverageAreas(r.name, AreaList(r), r.count, allFound, delAve, delAll,
                                                      usrState, cntry, r.data);
                r.usrStateIdx = std::uint8_t(usrState);
                r.cntryIdx = std::uint8_t(cntry);
                char *tail = bytes.data() + TUserAveFileRec::offset(i) + TUserAveFileRec::DataOffset;
                r.data.write(tail);
                rec::putU8(tail + TcolDataType::Size, r.cntryIdx);
                rec::putU8(tail + TcolDataType::Size + 1, r.usrStateIdx);
            } catch (const EUserAveError &) {
                // The stored data stay as they were.
            }
        }
        if (!ColDataInRange(r.data, true)) {
            // Offered nowhere rather than priced from garbage.
            ShowWarning(Owner->Messages(), QStringLiteral("Data for %1 in the file %2 is damaged.").arg(r.name, path));
            continue;
        }
        try {
            AddToMemory(r.name, r.data, r.usrStateIdx, r.cntryIdx);
        } catch (const EUserAveError &) {
            // A name no search could reach is not offered.
        }
    }

    // Only the program writes back, and only what changed: the conversion,
    // renamed areas, recomputed averages and their date.
    if (!writeBack || bytes == original)
        return;
    if (!lockError.isEmpty()) {
        // The averages in memory are right; the next start tries again.
        ShowWarning(Owner->Messages(), lockError);
        return;
    }
    try {
        WriteStore(path, bytes);
    } catch (const EMovaraError &e) {
        // The averages in memory are right; the next start tries again.
        ShowWarning(Owner->Messages(), e.message());
    }
}

int TUserAve::FindUserDefList(const QString &defName, QStringList &list, int &count, int &delFileIndex) const
{
    list.clear();
    count = 0;
    delFileIndex = -1;
    QByteArray bytes;
    try {
        bytes = ReadStore(FilePath());
    } catch (const EMovaraError &) {
        return -1;
    }
    const qint64 n = RecordCount(bytes);
    for (qint64 i = 0; i < n; ++i) {
        const TUserAveFileRec r = RecordAt(bytes, i);
        if (r.name == defName) {
            list = AreaList(r);
            count = int(list.size());
            return int(i);
        }
        if (r.name.isEmpty())
            delFileIndex = int(i);
    }
    return -1;
}

int TUserAve::AddToMemory(const QString &name, const TcolDataType &data, int usrStateIdx, int cntryIdx)
{
    if (name.size() < 2 || name.at(0).unicode() < ' ' || name.at(1).unicode() < ' ')
        throw EUserAveError(QStringLiteral("Error creating User-Defined Average: ") + name);
    FData.push_back({name.left(TUserAveFileRec::NameLen), data, usrStateIdx});
    FAreaCount = int(FData.size());
    return Owner->Cities().AddCityToLinkedList(name, FAreaCount, cntryIdx);
}

void TUserAve::UpdateMemory(const QString &name, const TcolDataType &data, int usrStateIdx, int cntryIdx)
{
    if (FData.empty()) {
        AddToMemory(name, data, usrStateIdx, cntryIdx);
        return;
    }
    const QString failed = QStringLiteral("Error updating user-defined average in memory.");
    auto it = std::find_if(FData.begin(), FData.end(), [&](const TuserDefDataType &d) { return d.city == name; });
    if (it == FData.end())
        throw EUserAveError(failed);
    TCityPtr node = nullptr;
    if (!Owner->Cities()._FindArea(name + QStringLiteral(", User-Defined"), node, false, true) || !node)
        throw EUserAveError(failed);
    it->data = data;
    it->usrStateIdx = usrStateIdx;
    node->cntryIdx = std::uint8_t(cntryIdx);
}

void TUserAve::DeleteFromMemory(const QString &name)
{
    auto it = std::find_if(FData.begin(), FData.end(), [&](const TuserDefDataType &d) { return d.city == name; });
    if (it != FData.end())
        FData.erase(it);
    FAreaCount = int(FData.size());
}

void TUserAve::GetData(const TCityRecord &area, TcolDataType &colData, int &usrStateIdx) const
{
    auto it = std::find_if(FData.cbegin(), FData.cend(), [&](const TuserDefDataType &d) { return d.city == area.city; });
    if (it == FData.cend())
        throw EUserAveError(QStringLiteral("Error reading user-defined data."));
    colData = it->data;
    usrStateIdx = it->usrStateIdx;
}

void TUserAve::WriteRecordAt(qint64 idx, const TUserAveFileRec &r)
{
    const QString path = FilePath();
    QByteArray bytes = ReadStore(path);
    if (bytes.size() < TUserAveFileRec::HeaderSize) {
        bytes = QByteArray(TUserAveFileRec::HeaderSize, '\0');
        rec::putDouble(bytes.data(), DataDateDays());
    }
    const qint64 n = RecordCount(bytes);
    // Past the last whole record means appending (over a cut-off tail).
    const qint64 at = idx >= 0 && idx < n ? idx : n;
    bytes.resize(TUserAveFileRec::offset(std::max(n, at + 1)));
    r.write(bytes.data() + TUserAveFileRec::offset(at));
    WriteStore(path, bytes);
}

QString NameInUseMessage()
{
    return QStringLiteral("This name is already being used.");
}

void TUserAve::CopyToBackup() const
{
    BackupCopyTo(FilePath(), DataBackupFolder(FDir, QStringLiteral("MV")));
}

void TUserAve::AddToFile(const QString &name, const QStringList &areaStrs, int count, int fileIdx, int delIdx,
                         const TcolDataType &data, int usrStateIdx, int cntryIdx)
{
    TStoreLock lock(*this);
    CheckWritable();
    if (!QFile::exists(FilePath()))
        fileIdx = delIdx = -1;   // a new store gets its header from WriteRecordAt
    QStringList stored;
    int storedCount = 0, storedFree = -1;
    if (fileIdx == -1 && FindUserDefList(name.left(TUserAveFileRec::NameLen), stored, storedCount, storedFree) != -1)
        throw EUserAveError(NameInUseMessage());
    TUserAveFileRec r;
    r.name = name.left(TUserAveFileRec::NameLen);
    r.count = std::uint16_t(std::clamp<qsizetype>(std::min<qsizetype>(count, areaStrs.size()), 0, TUserAveFileRec::MaxAreas));
    for (int i = 0; i < r.count; ++i)
        r.areas[i] = areaStrs.at(i);
    r.data = data;
    r.usrStateIdx = std::uint8_t(usrStateIdx);
    r.cntryIdx = std::uint8_t(cntryIdx);
    WriteRecordAt(fileIdx != -1 ? fileIdx : delIdx != -1 ? delIdx : -1, r);
    CopyToBackup();
}

bool TUserAve::Update(const QString &name, const QStringList &countries, const QStringList &states,
                      const QStringList &counties, const QStringList &cities, int delIdxOverride,
                      TUserAveWrite write)
{
    const QString aveName = name.left(TUserAveFileRec::NameLen);
    // Another program may have changed the file since it was loaded: where
    // the record goes is decided on the file as it is under the lock.
    TStoreLock lock(*this);
    CheckWritable();
    QStringList old;
    int oldCount = 0, delIdx = -1;
    const int fileIdx = FindUserDefList(aveName, old, oldCount, delIdx);
    if (fileIdx != -1 && write == TUserAveWrite::NewOnly)
        throw EUserAveError(NameInUseMessage());
    const QByteArray stored = ReadStore(FilePath());
    // A free record that still holds the areas of a deleted average (this
    // program's, or one another program deleted) is not reused.
    auto restorable = [&](int idx) {
        return idx >= 0 && idx < RecordCount(stored)
            && (!RecordAt(stored, idx).name.isEmpty() || RecordAt(stored, idx).count != 0);
    };
    const bool restoring = delIdxOverride >= 0 && delIdxOverride < int(FDeleted.size());
    if (restoring) {
        delIdx = FDeleted[delIdxOverride].fileIdx;
        // Restored elsewhere meanwhile: this copy goes to the end.
        if (delIdx >= 0 && delIdx < RecordCount(stored) && !RecordAt(stored, delIdx).name.isEmpty())
            delIdx = -1;
    } else if (restorable(delIdx)
               || std::any_of(FDeleted.cbegin(), FDeleted.cend(), [delIdx](const TDeletedUserDef &d) { return d.fileIdx == delIdx; })) {
        delIdx = -1;   // that record still holds a restorable average: append instead
    }

    QStringList strs;
    const QStringList *lists[] = {&countries, &states, &counties, &cities};
    for (int kind = 0; kind < 4; ++kind)
        for (const QString &item : *lists[kind])
            strs << (QChar(kind) + item).left(AreaStringLen);
    // Cutting the list would store another average than the one asked for.
    if (strs.size() > TUserAveFileRec::MaxAreas)
        throw EUserAveError(QStringLiteral("A maximum of %1 areas has been reached.").arg(TUserAveFileRec::MaxAreas));

    bool allFound = false, delAve = false, delAll = false;
    int usrState = 0, cntry = 0;
    const TcolDataType data = Owner->Cities().AverageAreas(aveName, strs, int(strs.size()), allFound, delAve,
                                                           delAll, usrState, cntry);
    // The file first: when it cannot be written, memory stays as stored.
    if (fileIdx == -1 && (aveName.size() < 2 || aveName.at(0).unicode() < ' ' || aveName.at(1).unicode() < ' '))
        throw EUserAveError(QStringLiteral("Error creating User-Defined Average: ") + aveName);
    AddToFile(aveName, strs, int(strs.size()), fileIdx, delIdx, data, usrState, cntry);
    const bool created = fileIdx == -1;
    // An average another program stored since this one loaded joins memory.
    const bool inMemory = std::any_of(FData.cbegin(), FData.cend(), [&](const TuserDefDataType &d) { return d.city == aveName; });
    if (!inMemory)
        AddToMemory(aveName, data, usrState, cntry);
    else
        UpdateMemory(aveName, data, usrState, cntry);
    if (restoring)
        FDeleted.erase(FDeleted.begin() + delIdxOverride);
    return created;
}

void TUserAve::Delete(const QString &name)
{
    TStoreLock lock(*this);
    CheckWritable();
    QStringList list;
    int count = 0, delIdx = -1;
    const int fileIdx = FindUserDefList(name, list, count, delIdx);
    // The file first: when it cannot be written, the average stays.
    if (fileIdx >= 0) {
        const QByteArray bytes = ReadStore(FilePath());
        if (fileIdx >= RecordCount(bytes))
            throw EReadError(QStringLiteral("Error reading from the file: ") + FilePath());
        TUserAveFileRec r = RecordAt(bytes, fileIdx);
        r.name.clear();
        r.cntryIdx = 0;
        r.usrStateIdx = 0;
        WriteRecordAt(fileIdx, r);
        CopyToBackup();
    }
    Owner->Cities().DeleteCityFromLinkedList(name);
    DeleteFromMemory(name);
    AddToDeletedList(list, count, fileIdx);
}

void TUserAve::AddToDeletedList(const QStringList &areaStrs, int count, int fileIdx)
{
    if (count == 0)
        return;
    ++DelUDANameIdx;
    FDeleted.push_back({QStringLiteral("(DELETED AVERAGE #%1)").arg(DelUDANameIdx, 3, 10, QLatin1Char('0')),
                        areaStrs, count, fileIdx});
}

bool TUserAve::AllAreasExist(const TCityDataRecord &cityInfo)
{
    if (cityInfo.stateIdx != UserDefStateIdx)
        return true;
    QStringList list;
    int count = 0, delIdx = -1;
    if (FindUserDefList(cityInfo.city, list, count, delIdx) < 0 || count == 0)
        return false;
    for (const QString &s : list) {
        if (s.isEmpty())
            return false;
        const int kind = s.at(0).unicode();
        const QString name = s.mid(1);
        int idx = 0;
        TCityPtr node = nullptr;
        bool found = true;
        if (kind == AreaStates)
            found = Owner->States().BinFindArea(name, idx, true, Owner->States().AreaCount());
        else if (kind == AreaCounties)
            found = Owner->Counties().BinFindArea(name, idx, true, Owner->Counties().AreaCount());
        else if (kind == AreaCities)
            found = Owner->Cities().FindArea(name, node, false, false);
        if (!found)
            return false;
    }
    return true;
}

bool TUserAve::BrowseGetStrObj(const TArea *, int i, QString &str, int &obj, bool, bool &ok)
{
    const TCities &cities = Owner->Cities();
    if (i > cities.GetAreaCount())
        return false;
    const TCityPtr p = cities.IndexEntry(i);
    ok = p->stateIdx == UserDefStateIdx;
    str = p->city;
    obj = i;
    return true;
}
