#pragma once

#include "areas/averagerules.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
struct TAreaDialogContext;
struct TBrowseEntry;

// The editor of user-defined averages: look through the stored averages,
// create new ones, add and remove their areas, delete and restore.
class TUserDefEditForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 10255;
    // The flag of a listed area: found in the database, or no longer there.
    static constexpr int FlagRole = Qt::UserRole + 1;

    TUserDefEditForm(QWidget *parent, TAreaDialogContext &ctx);

    // The name list: live averages, and the deleted ones when cbLoadDeleted is ticked.
    void LoadAverages();
    // Stores the average shown so far when it was changed, then shows the
    // selected one. False when the store refused (the edits stay pending).
    bool AveNameListChange();
    // Selects the name (without regard to case), else the first item.
    void SelectName(const QString &name);

    bool fModified = false;
    int fTotal = 0;
    QString fDefName;

    QComboBox *AveNameList = nullptr;
    QCheckBox *cbLoadDeleted = nullptr;
    QPushButton *NewButton = nullptr;
    QPushButton *DelUsrButton = nullptr;
    QListWidget *StatesList = nullptr;
    QListWidget *CountiesList = nullptr;
    QListWidget *CitiesList = nullptr;
    QPushButton *AddStateButton = nullptr;
    QPushButton *AddCountiesButton = nullptr;
    QPushButton *AddCitiesButton = nullptr;
    QPushButton *DelStatesButton = nullptr;
    QPushButton *DelCountiesButton = nullptr;
    QPushButton *DelCitiesButton = nullptr;
    QLabel *lblNoRestore = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Adds a name with its object (idx, delIdx) at its sorted place; a name
    // typed for a new average has none (idx 0, delIdx -2).
    int AddName(const QString &name, int idx, int delIdx);
    int GetDelIdx() const;
    void FillListBoxes();
    void AddListItem(QListWidget *lb, const QString &text, bool found);
    void EnableButtons(bool e);
    QList<userave::TMember> Members() const;

    void AddStateButtonClick();
    void AddCountiesButtonClick();
    void AddCitiesButtonClick();
    // Runs one pick with OK, Cancel and Help hidden and an empty browse selection.
    void Pick(const std::function<void()> &pick);
    bool OverlapOk(bool within, const QString &area);
    void AddAreasToListBox(QListWidget *lb, const QString &str, const std::function<QString(const TBrowseEntry &)> &sFunc);
    void CheckDuplicates(QListWidget *lb);
    void DeleteAreas(QListWidget *lb);
    void NewButtonClick();
    void DelUsrButtonClick();
    void cbLoadDeletedClick();
    void OkButtonClick();

    TAreaDialogContext &ctx_;
    int delUsrTag_ = 0;
    // The deleted average being restored under a new name, -1 when none.
    int restoreDelIdx_ = -1;
};

// Opens the editor modally with name selected (none: the first average);
// loadDeleted lists the deleted averages too. The screens reload the areas
// they show afterwards: averages may have changed.
int EditUserDefAverages(QWidget *parent, TAreaDialogContext &ctx, const QString &name, bool loadDeleted);
