#pragma once

#include "areas/records.h"

#include <QDialog>
#include <QFile>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
struct TAreaDialogContext;

// The postal table zipdata.dat: 60-byte records sorted by postal code.
class TZipTable
{
public:
    // The table in the library folder's sub, else lm, subfolder.
    static QString PathIn(const QString &libraryFolder);

    // Raises "Error opening file: <path>" when it cannot be opened.
    explicit TZipTable(const QString &path);

    int RecordCount() const { return int(file_.size() / TZipCodeFileRec::Size); }
    // Raises the read error naming the table.
    TZipCodeFileRec Record(int i);
    // Halving search for zip (blanks already removed): the equal record (the
    // code as typed, or its ZIP, FSA or outward part), else the one probed
    // last, or its neighbour, when it is a code of the same kind and postal
    // district. False when no record may answer: an empty table, a code of a
    // kind the table does not hold, or text that is no postal code at all.
    bool Search(const QString &zip, TZipCodeFileRec &rec);

private:
    int Find(const QByteArray &key, bool closest);

    QFile file_;
};

// "ZIP Code Search (for U.S., Canada and U.K. only)": postal code to the
// closest area of the database.
class TZipSearchForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 10465;

    TZipSearchForm(QWidget *parent, TAreaDialogContext &ctx, const QString &tablePath);

    int AreaIndex = -1;   // index position of the found area
    TZipCodeFileRec FRec;

    QLineEdit *ZipEdit = nullptr;
    QPushButton *SearchButton = nullptr;
    QTableWidget *Grid = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;
    QLabel *lblCanadianMessage = nullptr;

    void SearchButtonClick();

private:
    void ShowResult(const QString &area, const QString &poCity);

    TAreaDialogContext &ctx_;
    TZipTable table_;
};

// Locates the library, then runs the search. Accepted: areaIndex is the
// index position of the area found. Rejected when the library or its table
// cannot be had (the user was told).
int ZipSearch(QWidget *parent, TAreaDialogContext &ctx, int &areaIndex);
