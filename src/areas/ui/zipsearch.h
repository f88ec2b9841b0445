#pragma once

#include "areas/records.h"
#include "areas/ziptable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
struct TAreaDialogContext;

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
