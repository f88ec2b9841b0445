#pragma once

#include "areas/area.h"
#include "base/messages.h"

#include <QDialog>
#include <functional>
#include <map>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTableView;
class TBrowseGridModel;
class TSelectionListModel;

// The browse menu: which kind of area to browse next, or what to do with the
// areas selected so far.
class TBrowseMenu : public QDialog
{
    Q_OBJECT

public:
    enum Tag { Countries = 1, States, Counties, Cities, UserAverages, AddToTable, CreateAverage, Radius };
    static constexpr int TagChosen = 100;   // exec() answer when a tag button was pressed
    static constexpr int HelpContext = 10185;

    explicit TBrowseMenu(QWidget *parent, const std::function<void(int)> &showHelp);

    int buttonTag() const { return buttonTag_; }
    QPushButton *button(int tag) const;
    QLabel *ListHeaderLabel = nullptr;
    QPushButton *BackButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::map<int, QPushButton *> buttons_;
    int buttonTag_ = 0;
};

// One browse window: the areas of a kind in a three-column grid, the areas
// selected so far in a sorted list beside it.
class TBrowseAreaForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 10185;
    static constexpr int MaxSelected = 100;

    // Without a presenter its messages go to standard error.
    TBrowseAreaForm(QWidget *parent, const std::function<void(int)> &showHelp, TUserMessages *messages = nullptr);

    void setAreas(const TBrowseSelection &areas, const QString &title, int fontSize);
    TBrowseGridModel *gridModel() const { return grid_; }
    const TBrowseSelection &selection() const;

    // Grid search: the entry whose cell to select, -1 when none.
    std::function<int(const QString &searchText)> findCell;
    // OK with a selection: the result to close with; MrBack keeps the window.
    std::function<int()> okPressed;
    // The selection list changed.
    std::function<void(const TBrowseSelection &)> selectionChanged;

    // Adds every area of the grid selection rectangle to the list (also the
    // "&Add Area(s)" button, a double click and OK).
    void AddAreasToSelect();
    void DeleteSelected();
    void DeleteAll();
    // Search text as the form's key preview builds it.
    void SearchFor(const QString &text);

    QLabel *pnlTitle = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QTableView *StringGrid1 = nullptr;
    QLabel *TotalPanel = nullptr;
    QListView *ListBox1 = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *DelButton = nullptr;
    QPushButton *DelAllButton = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *BackButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TStderrMessages toStderr_;
    TUserMessages &messages_;
    bool PreviewKey(QObject *watched, QKeyEvent *key);
    void OkButtonClick();
    void EnableButtons();
    void SelectionChanged();

    TBrowseGridModel *grid_;
    TSelectionListModel *list_;
};
