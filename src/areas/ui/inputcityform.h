#pragma once

#include "areas/records.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class TAreaListModel;
class TInpArea;
struct TAreaDialogContext;

// The area input dialog: type the first letters, the list jumps to the first
// area that begins with them.
class TInputCityForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 10300;

    TInputCityForm(QWidget *parent, TAreaDialogContext &ctx, TInpArea &inpArea);

    void setPrompt(const QString &text);
    void setHelpContext(int context) { helpContext_ = context; }
    // Text typed before the dialog opened (searched when it shows).
    void setFirstKey(const QString &text);

    TInpArea &inpArea;
    bool fAreaEnteredOk = false;

    QLabel *PromptLabel = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *AreaFoundLabel = nullptr;
    QListView *ListBox1 = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *ListButton = nullptr;
    QPushButton *ZipSearchButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;

    // Searches the typed text as every key in the field does.
    void Edit1Search();
    int currentRow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void SetFoundLabel(bool found);
    void SelectRow(int row);
    void ListMoved();
    void OkButtonClick();
    void ListButtonClick();
    void ZipSearchButtonClick();
    // Closing on a user-defined average whose areas are gone offers the editor.
    void CheckAverageBeforeClose();

    TAreaDialogContext &ctx_;
    TAreaListModel *model_;
    int helpContext_ = HelpContext;
    bool searching_ = false;
    bool caretAfterShow_ = false;
};

// The input dialogs; each answers QDialog::Accepted with the chosen area.
// A city: the area record (in: the previous area, whose mortgage share,
// interest and term carry over with keepHousing), the side word of the
// caption ("Base", "Destination" or none) and text already typed.
int InputCity(QWidget *parent, TAreaDialogContext &ctx, TCityDataRecord &area, const QString &side,
              const QString &firstKey, bool keepHousing, bool isBaseCity);
int InputCounty(QWidget *parent, TAreaDialogContext &ctx, int &county);
int InputState(QWidget *parent, TAreaDialogContext &ctx, int &state);
// With currency the country whose currency to show is asked.
int InputCountry(QWidget *parent, TAreaDialogContext &ctx, int &country, bool currency);

// Records the last chosen base or destination area in kvocd.dat (in folder,
// or the user's private temporary folder when empty). Errors are ignored.
void WriteLastChosenArea(const QString &folder, const QString &displayName, bool isBaseCity);
