#pragma once

#include "areas/area.h"

#include <QStringList>
#include <vector>

class TRaData;

// A deleted average the user may restore.
struct TDeletedUserDef
{
    QString name;        // "(DELETED AVERAGE #nnn)"
    QStringList areas;   // kind character + full name
    int count = 0;
    int fileIdx = -1;    // record index in KVOMV.USR, -1 when none
};

// User-defined averages: in memory, as city entries, and in KVOMV.USR.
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

    QString FilePath() const;
    QString FullAreaNameStr(int i) const override;

    // Reads KVOMV.USR at start: old layout conversion, name updates,
    // recomputation after a data update, the header date, the deleted list.
    // What changed is written back only with writeBack (the program; the
    // command line keeps it in memory). A record whose data are out of range
    // is left out with a warning naming the file.
    void LoadUserDefs(bool writeBack = true);
    int FindUserDefList(const QString &defName, QStringList &list, int &count, int &delFileIndex) const;
    int AddToMemory(const QString &name, const TcolDataType &data, int usrStateIdx, int cntryIdx);
    void UpdateMemory(const QString &name, const TcolDataType &data, int usrStateIdx, int cntryIdx);
    void DeleteFromMemory(const QString &name);
    void GetData(const TCityRecord &area, TcolDataType &colData, int &usrStateIdx) const;
    void AddToFile(const QString &name, const QStringList &areaStrs, int count, int fileIdx, int delIdx,
                   const TcolDataType &data, int usrStateIdx, int cntryIdx);
    // The four lists hold countries, states, counties and cities by their
    // full names. Answers true when a new average was created.
    bool Update(const QString &name, const QStringList &countries, const QStringList &states,
                const QStringList &counties, const QStringList &cities, int delIdxOverride);
    void Delete(const QString &name);
    void AddToDeletedList(const QStringList &areaStrs, int count, int fileIdx);
    bool AllAreasExist(const TCityDataRecord &cityInfo);

    const std::vector<TuserDefDataType> &Data() const { return FData; }
    const std::vector<TDeletedUserDef> &Deleted() const { return FDeleted; }

    bool BrowseGetStrObj(const TArea *sender, int i, QString &str, int &obj, bool fullStr, bool &ok) override;

private:
    double DataDateDays() const;
    void WriteRecordAt(qint64 idx, const TUserAveFileRec &r);
    static QByteArray ConvertOldLayout(const QByteArray &old);
    void CopyToBackup() const;

    TRaData *Owner;
    QString FDir;
    std::vector<TuserDefDataType> FData;
    std::vector<TDeletedUserDef> FDeleted;
    int DelUDANameIdx = 0;
};
