#pragma once

#include "areas/area.h"

#include <QStringList>
#include <memory>
#include <vector>

class TFileLock;
class TRaData;

// A deleted average the user may restore.
struct TDeletedUserDef
{
    QString name;        // "(DELETED AVERAGE #nnn)"
    QStringList areas;   // kind character + full name
    int count = 0;
    int fileIdx = -1;    // record index in KVOMV.USR, -1 when none
};

// How a KVOMV.USR that ends in an incomplete record is repaired.
enum class TUserAveRepair { KeepWholeRecords, RestoreBackup };

// Whether storing an average may replace one of the same name.
enum class TUserAveWrite { CreateOrReplace, NewOnly };

// "This name is already being used."
QString NameInUseMessage();

// User-defined averages: in memory, as city entries, and in KVOMV.USR.
//
// Every change of the file is a read-modify-write under an exclusive lock
// (KVOMV.USR.lock), so that two programs changing averages at once do not
// lose each other's work. A file that ends in an incomplete record is
// damaged: it is kept as it is and nothing is written to it until the user
// has it repaired (Repair), by the backup copy or by keeping its whole records.
class TUserAve : public TArea
{
public:
    struct TuserDefDataType
    {
        QString city;
        TcolDataType data;
        int usrStateIdx = 0;
    };

    TUserAve(TRaData *owner, const QString &dir);
    ~TUserAve() override;

    QString FilePath() const;
    // The copy of the file made after every change, one per data folder.
    QString BackupPath() const;
    // Why the file is damaged when it was loaded, or empty when it is sound.
    const QString &Damage() const { return FDamage; }
    // The number of whole records of a damaged file.
    qint64 WholeRecords() const { return FWholeRecords; }
    // Whether the backup copy exists and is made of whole records.
    bool BackupIsSound() const;
    // Repairs a damaged file (a sound one is left alone) under the lock.
    // Raises with the reason when it cannot; the averages in memory stay as
    // loaded, so a program repairs before loading or loads again after.
    void Repair(TUserAveRepair how);
    QString FullAreaNameStr(int i) const override;

    // Reads KVOMV.USR at start: old layout conversion, name updates,
    // recomputation after a data update, the header date, the deleted list.
    // What changed is written back only with writeBack (the program; the
    // command line keeps it in memory). A record whose data are out of range
    // is left out with a warning naming the file. A damaged file is loaded
    // as far as its whole records go; with writeBack the user is asked how
    // to repair it first (Messages), otherwise it is reported as a warning.
    void LoadUserDefs(bool writeBack = true);
    int FindUserDefList(const QString &defName, QStringList &list, int &count, int &delFileIndex) const;
    int AddToMemory(const QString &name, const TcolDataType &data, int usrStateIdx, int cntryIdx);
    void UpdateMemory(const QString &name, const TcolDataType &data, int usrStateIdx, int cntryIdx);
    void DeleteFromMemory(const QString &name);
    void GetData(const TCityRecord &area, TcolDataType &colData, int &usrStateIdx) const;
    // fileIdx -1 stores a new average: refused with "This name is already
    // being used." when the file, as it is under the lock, holds the name.
    void AddToFile(const QString &name, const QStringList &areaStrs, int count, int fileIdx, int delIdx,
                   const TcolDataType &data, int usrStateIdx, int cntryIdx);
    // The four lists hold countries, states, counties and cities by their
    // full names. Answers true when a new average was created. With
    // TUserAveWrite::NewOnly a name that another program stored meanwhile
    // is refused instead of replaced.
    bool Update(const QString &name, const QStringList &countries, const QStringList &states,
                const QStringList &counties, const QStringList &cities, int delIdxOverride,
                TUserAveWrite write = TUserAveWrite::CreateOrReplace);
    void Delete(const QString &name);
    void AddToDeletedList(const QStringList &areaStrs, int count, int fileIdx);
    bool AllAreasExist(const TCityDataRecord &cityInfo);

    const std::vector<TuserDefDataType> &Data() const { return FData; }
    const std::vector<TDeletedUserDef> &Deleted() const { return FDeleted; }

    bool BrowseGetStrObj(const TArea *sender, int i, QString &str, int &obj, bool fullStr, bool &ok) override;

private:
    friend class TStoreLock;
    double DataDateDays() const;
    // The damage of the file as it is now; asks the program's user to keep
    // the whole records, and raises unless the file is (then) sound.
    void CheckWritable();
    bool AskRepair(const QString &damage, qint64 wholeRecords, bool offerBackup);
    void RepairLocked(TUserAveRepair how);
    void WriteRecordAt(qint64 idx, const TUserAveFileRec &r);
    static QByteArray ConvertOldLayout(const QByteArray &old);
    void CopyToBackup() const;

    TRaData *Owner;
    QString FDir;
    std::vector<TuserDefDataType> FData;
    std::vector<TDeletedUserDef> FDeleted;
    int DelUDANameIdx = 0;
    QString FDamage;
    qint64 FWholeRecords = 0;
    bool FInteractive = false;   // the program: the user can be asked
    std::unique_ptr<TFileLock> FLock;
    int FLockDepth = 0;
};
