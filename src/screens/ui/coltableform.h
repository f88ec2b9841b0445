#pragma once

#include "report/ui/baseform.h"
#include "screens/table/citytable.h"
#include "screens/table/tablegrid.h"

#include <QHeaderView>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>

class QTimer;

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class TCityTableFile;
class TClickLabel;
class TEngineContext;
class TScreenServices;

// Paints the data cells: silver row numbers, aqua selected row, fitted names
// and right-aligned values, a smaller font for what does not fit.
class TTableGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TTableGridDelegate(bool perDiem, QObject *parent) : QStyledItemDelegate(parent), perDiem_(perDiem) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool perDiem_;
};

// The two fixed rows over the data: row 0 the base-area bar, row 1 the
// column headings with the levels (or the per-diem headings).
class TTableHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    TTableHeaderView(TCityTable &table, bool perDiem, QWidget *parent);
    int Row0Height() const { return row0Height_; }
    void SetRow0Height(int h);
    // The fixed row (0 or 1) at a y position of the header.
    int RowAt(int y) const { return y < row0Height_ ? 0 : 1; }
    // A cell of the fixed rows, in header coordinates.
    QRect CellRect(int col, int row) const;

signals:
    void cellPressed(int col, int row);
    void cellReleased(int col, int row, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QSize sizeHint() const override;

private:
    void PaintCol(QPainter &p) const;
    void PaintPerDiem(QPainter &p) const;
    bool IsHandCell(int col, int row) const;

    TCityTable &table_;
    bool perDiem_;
    int row0Height_ = 20;
    bool pressed_ = false;
};

// The data rows: whole rows are selected, one at a time; a typed letter
// never searches the rows (the screen opens the area picker instead).
class TTableGridView : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;
    void keyboardSearch(const QString &) override {}

signals:
    void cellPressed(int col, int row);
    void cellReleased(int col, int row);
    void cellDoubleClicked(int col, int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

// "Cost-of-Living Table By Income Level": up to 99 destination areas
// against the base area at five income levels and their average.
class TCOLTableForm : public TBaseForm, public ICityTableHost
{
    Q_OBJECT

public:
    TCOLTableForm(TMainWindowApi *mainForm, TReportContext &report, TEngineContext &engine, TCityTable &table,
                  TCityTableFile &file, TScreenServices &services, QWidget *parent = nullptr);
    ~TCOLTableForm() override;

    // TChildForm
    void PrintScreen() override;
    // File > Print Preview: the table's report in the preview window.
    void PrintPreview();
    bool CopyToClipboard(QChar separator) override;
    void ReloadUserDefAreas() override;
    bool FormKeyUp(QKeyEvent *event) override;
    bool FormKeyPress(QKeyEvent *event) override;
    // How long the letters typed into the grid are gathered before the area
    // dialog opens with them (a fast typist's letters would otherwise be
    // lost while the dialog comes up).
    static constexpr int TypeAheadMs = 150;
    void GetNewCity(int cityTag) override;
    void GetUsrDefAve() override;
    void ShowCounties() override;
    void SendEmail(bool exportToPdfOnly) override;
    void GetTaxResidency() override;
    void Update() override;
    void Relayout() override;
    void CopyToClipboardProc(const TClpBrdFunc &fs, QStringList &ts, bool &isGraph) override;

    // ICityTableHost
    QString SaveTableFileName(const QString &current) override;
    QString LoadTableFileName(const QString &current) override;
    int ChooseCurrency(int current) override;
    void ShowTableFileName(const QString &text) override;

    // Prints the screen's template, or with toGifFile makes its picture.
    virtual void CreateReport(bool toGifFile, const QString &title, const QString &fn);
    // The PDF the screen exports and e-mails, and its template.
    virtual QString PdfFileName() const { return QStringLiteral("MVCOLTable.pdf"); }
    virtual QString TemplateName() const { return QStringLiteral("coltable.prt"); }

    TCityTable &Table() { return table_; }
    TCityTableFile &TableFile() { return file_; }
    TTableGridModel &GridModel() { return *gridModel_; }
    // The selected table row (1..99).
    int SelRow() const;
    void SelectRow(int row);
    // A cell of the grid (rows 0..100) and the widget it lies on, for clicks.
    QWidget *CellWidget(int row) const;
    QRect CellRect(int col, int row) const;

    // Commands of the menus and pop-ups, also used by the tests.
    void GetBaseCity();
    void GetDestCity(const QString &firstKey);
    void IncomeLevels();
    void ChangeCurrency();
    void InsertRow();
    void DeleteRow();
    void DeleteAllCities();
    void SortItemClick(QAction *item);
    void SetValueType(TValueType t);
    void SetValueTypeMenu();
    // Shift+Alt+Ctrl+F12: every area of the index into a CSV file.
    void BatchExport();
    void Redraw();

    QWidget *TitlePanel = nullptr;
    QLabel *TitleLabel = nullptr;
    TClickLabel *ValueTypeLabel = nullptr;
    QLabel *HomeRentPanel = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *HouseholdNote = nullptr;   // the table values' household, under the title
    TClickLabel *TaxResidencyLabel = nullptr;
    TTableGridView *Grid = nullptr;
    TTableHeaderView *GridHeader = nullptr;
    QMenu *FileMenu = nullptr;
    QMenu *EditMenu = nullptr;
    QMenu *ViewMenu = nullptr;
    QMenu *SortMenu = nullptr;
    QMenu *ValueTypeMenu = nullptr;
    QMenu *ValueTypePopup = nullptr;
    QMenu *LevelsAndCurrencyPopup = nullptr;
    QAction *IncomeLevelsItem = nullptr;
    QAction *InsertRowItem = nullptr;
    QAction *DeleteRowItem = nullptr;
    QList<QAction *> SortItems;      // by name, five levels, average
    QAction *AscendingItem = nullptr;
    QAction *DescendingItem = nullptr;
    QList<QAction *> ValueTypeItems; // percent, percent difference, annual

    bool MouseDownEvent = false;
    int LastRow = -1;
    bool OkSetLastRow = true;
    TCityDataRecord SaveGlobalBaseCity;
    bool RestoreGlobalBaseCity = true;
    int PrintLastRow = 0;

protected:
    // The per-diem screen builds on the same parts.
    TCOLTableForm(TMainWindowApi *mainForm, TReportContext &report, TEngineContext &engine, TCityTable &table,
                  TCityTableFile &file, TScreenServices &services, bool perDiem, QWidget *parent);
    void resizeEvent(QResizeEvent *event) override;

    TEngineContext &engine_;
    TCityTable &table_;
    TCityTableFile &file_;
    TScreenServices &services_;
    bool perDiem_;

private:
    QString typeAhead_;          // letters typed into the grid, not yet handed on
    QTimer *typeAheadTimer_ = nullptr;
    void BuildControls();
    void BuildMenus();
    void OpenTable();
    void SortRowsAboutToShow();
    void FixedCellReleased(int col, int row, const QPoint &globalPos);
    void DataCellReleased(int col, int row);
    void ShowHelp(int topic);
    QString ReportProcVariable(TReportProcessor &proc, TVariable &v);

    TTableGridModel *gridModel_ = nullptr;
    ICityTableHost *previousHost_ = nullptr;
    QAction *taxResidencyItem_ = nullptr;
};

// "Estimated Per Diems": the same rows with per-diem lodging and food/other
// amounts and their shortfalls.
class TPerDiemTableForm : public TCOLTableForm
{
    Q_OBJECT

public:
    TPerDiemTableForm(TMainWindowApi *mainForm, TReportContext &report, TEngineContext &engine, TCityTable &table,
                      TCityTableFile &file, TScreenServices &services, QWidget *parent = nullptr);
    ~TPerDiemTableForm() override;

    void CreateReport(bool toGifFile, const QString &title, const QString &fn) override;
    QString PdfFileName() const override { return QStringLiteral("MVPerDiemTable.pdf"); }
    QString TemplateName() const override { return QStringLiteral("pdiemtbl.prt"); }
    void CopyToClipboardProc(const TClpBrdFunc &fs, QStringList &ts, bool &isGraph) override;
};
