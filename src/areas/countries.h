#pragma once

#include "areas/area.h"

#include <QDate>
#include <vector>

// A country in memory: the file record with its two rate dates as day counts.
struct TCountryRec
{
    TCountryFileRec f;
    double rate1Date = 0;
    double rate2Date = 0;

    bool operator==(const TCountryRec &) const = default;
};

// The countries of KVOMV.CRY, the one data file written back (at exit, when
// changed).
class TCountries : public TArea
{
public:
    // Reads dir/KVOMV.CRY; raises on a missing or damaged file.
    explicit TCountries(const QString &dir);

    QString GetName(int i) const;
    QString FullAreaNameStr(int i) const override;
    bool OkToShowCountry(int i) const;
    void SetShowCountries(TAreaDataOptions opt);
    TAreaDataOptions ShowCountries() const { return FShowCountries; }
    int GetAreaCount() const override { return FShowCountryAmt; }
    int DefFamSize(int cIdx) const;
    int CountryCode(int cIdx) const;

    // nullptr outside 1..count.
    const TCountryRec *Country(int i) const
    {
        return i >= 1 && i <= FAreaCount ? &fData[std::size_t(i - 1)] : nullptr;
    }
    TCountryRec *Country(int i)
    {
        return i >= 1 && i <= FAreaCount ? &fData[std::size_t(i - 1)] : nullptr;
    }

    // Every country whose currency is named `currency` gets rate and date as
    // its first dated rate.
    void SetModifiedExchangeRate(const QString &currency, const Real48 &rate, const QDate &date);

    const QString &DataFileDate() const { return FDataFileDate; }
    QDate DataDate() const;

    // Writes the table back unless a newer file was installed meanwhile:
    // first KVOMVCRY.BAK as a copy of the previous file, then the new file in
    // one rename. The previous file survives every failure and every crash.
    // Answers whether it was written.
    bool SaveCountryData();
    // Whether the table differs from the file as read or last written.
    bool Modified() const { return fData != fSaved; }

    // Reads a country file; raises on a missing, unreadable or damaged one
    // (the error names the file, or is the file's "damaged" message).
    static void ReadCountryFile(const QString &path, QString &dataDate, std::vector<TCountryRec> &data);
    // Whether the file at path loads.
    static bool FileIsSound(const QString &path);
    // dir's KVOMVCRY.BAK.
    static QString BackupPath(const QString &dir);
    // Replaces dir's KVOMV.CRY by a copy of its backup; raises naming the file.
    static void RestoreBackup(const QString &dir);

    bool BrowseGetStrObj(const TArea *sender, int i, QString &str, int &obj, bool fullStr, bool &ok) override;
    bool IsStateInBrowseSelection(int idx) const override;
    bool IsCountyInBrowseSelection(int idx) const override;
    bool IsCityInBrowseSelection(const TCityRecord &city) const override;
    QString BrowserCaption() const override;

    void SetOwner(TRaData *owner) { Owner = owner; }

private:
    QString FDir;
    QString FDataFileDate;
    std::vector<TCountryRec> fData;
    // The table as the file holds it: what a save compares against.
    std::vector<TCountryRec> fSaved;
    TAreaDataOptions FShowCountries = ALL_AREAS;
    int FShowCountryAmt = 0;
    TRaData *Owner = nullptr;
};
