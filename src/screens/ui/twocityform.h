#pragma once

#include "report/ui/baseform.h"
#include "screens/twocity/twocityexport.h"
#include "screens/twocity/twocitymodel.h"

#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class TColGraphView;
class TPieChartView;
class TTwoCityGridModel;
class TScreenServices;
class TTwoCityReport;

// A whole-number input field: thousands separators, a digit limit, red when
// the user set the value.
class TNumberField : public QLineEdit
{
    Q_OBJECT

public:
    TNumberField(int tag, int digits, bool thousands, QWidget *parent = nullptr);

    int tag() const { return tag_; }
    long double value() const;
    void setValue(long double v);
    void setUserSet(bool on);

private:
    int tag_;
    bool thousands_;
};

// Paints the grid's cells: cream labels, blue separators, grey blanks, red
// overrides and the small notes.
class TTwoCityGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The cost grid: only cost cells become current, by mouse or keys; a click
// on the current cell edits it at once, so typing right after never gets
// lost; clicks on the other cells are reported and select nothing.
class TTwoCityGridView : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;
    void keyboardSearch(const QString &) override {}
    // Closes an open cell editor without storing its text.
    void DiscardEdit();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Tab out of a cell editor leaves the grid, as Tab does from a cell.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool IsEditable(const QModelIndex &index) const;
    QModelIndex Step(const QModelIndex &from, int dRow, int dCol) const;

    QPersistentModelIndex pressedOther_;
    bool pressedOnCurrent_ = false;
};

// A label that reports mouse presses (area names and currencies).
class TClickLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The two-city comparison screen: household inputs, the Table page, the COL
// graph and the pie charts, all drawn from TTwoCityModel.
class TTwoCityForm : public TBaseForm
{
    Q_OBJECT

public:
    TTwoCityForm(TMainWindowApi *mainForm, TReportContext &report, TTwoCityCycle &cycle,
                 TScreenServices &services, QWidget *parent = nullptr);
    ~TTwoCityForm() override;

    // TChildForm
    void PrintScreen() override;
    bool FormKeyPress(QKeyEvent *event) override;
    void GetNewCity(int cityTag) override;
    void GetUsrDefAve() override;
    void MenuClick(QMenu *menu) override;
    void ShowCounties() override;
    void GetTaxResidency() override;
    void Update() override;
    void Relayout() override;
    void CopyToClipboardProc(const TClpBrdFunc &fs, QStringList &ts, bool &isGraph) override;
    void ReloadUserDefAreas() override;
    // The chart pages' own "Copy To Clipboard" buttons: the copy, then the notice.
    void CopyChartToClipboard();
    void SendEmail(bool exportToPdfOnly) override;

    // Printing and export.
    // The report data block is filled and the processor asks this screen.
    TTwoCityReport &PrepareTwoCityReport();
    // The choices of the print dialog, printed in this order.
    void PrintTwoCityReports(bool report, bool methodology, bool housing, bool snapshot, bool userDefList);
    // The chart page shown (the graph, else the pies): into pdfFile, or on
    // the printer (printToGif: a picture "_f1.png" of the program folder).
    void PrintCharts(bool printToGif, const QString &pdfFile = {});
    // The report of the page shown in the preview window.
    void PrintPreview();
    // What the chart pages print, with the style the print hooks switch.
    TTwoCityCharts &PrintedCharts() { return charts_; }

    TTwoCityModel &Model() { return model_; }
    TTwoCityGridModel &GridModel() { return *gridModel_; }

    // Commands of the menus, also used by the tests.
    void ChangeCurrency(int item);
    void ModifyExchangeRate();
    void UsDollarExchangeRate();
    void RestoreDefaultCurrency();
    void HousingAssumptions();
    void DefaultCurrentField();
    void DefaultAllFields();
    void ToggleTotalCost();
    void CheckNegativeMisc(QWidget *fallback);
    void SetEnlarged(bool on);
    void GridLabelClicked(int row);
    int HelpTopicForRow(int row) const;

    // Controls, named as the screen names them.
    QLineEdit *NameField = nullptr;
    TNumberField *EarningsField = nullptr;
    QComboBox *OwnRentField = nullptr;
    TNumberField *AreaField = nullptr;
    TNumberField *FamSizeField = nullptr;
    TNumberField *AutoOwnedField = nullptr;
    TNumberField *AutoValueField = nullptr;
    TNumberField *AutoMiField = nullptr;
    QWidget *InputPanel = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TableSheet = nullptr;
    QWidget *GraphSheet = nullptr;
    QWidget *PieSheet = nullptr;
    QWidget *PiePanel = nullptr;
    TClickLabel *BaseLabel = nullptr;
    TClickLabel *DestLabel = nullptr;
    TClickLabel *BaseCurLabel = nullptr;
    TClickLabel *DestCurLabel = nullptr;
    QLabel *DiffCurLabel = nullptr;
    QLabel *DataDateLabel = nullptr;
    QTableView *Grid = nullptr;
    TColGraphView *Chart1 = nullptr;
    TPieChartView *BaseChart = nullptr;
    TPieChartView *DestChart = nullptr;
    QButtonGroup *GraphType = nullptr;
    QButtonGroup *ValuesType = nullptr;
    QPushButton *EnlargeButton = nullptr;
    QMenu *EditMenu = nullptr;
    QMenu *FileMenu = nullptr;
    QMenu *CurrencyPopup = nullptr;
    QMenu *GridPopup = nullptr;
    QMenu *DefValPopup = nullptr;
    QAction *HousingMenuItem = nullptr;
    QAction *AdjMiscMenuItem = nullptr;
    QAction *ModifyRateItem = nullptr;
    QWidget *LastTabSheet = nullptr;
    int curCol = 1;
    int curRow = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildInputs();
    void BuildTable();
    void BuildGraph();
    void BuildPies();
    void BuildMenus();
    void StoreUsrInpInForm();
    void Redraw();
    void RebuildCharts();
    void RefreshAreaLabels();
    void InpFieldExit(TNumberField *field);
    void OwnRentChanged(int index);
    void PageControl1Change(int index);
    void CurrencyLabelPressed(int col);
    void LayoutPies();
    void ShowHelp(int topic);
    void SetFieldsEnabled(bool on);
    QPixmap PiePicture() const;
    bool OnGraphPage() const;
    void TakeCharts();

    TEngineContext &engine_;
    TScreenServices &services_;
    TTwoCityModel model_;
    TTwoCityGridModel *gridModel_ = nullptr;
    TTwoCityCharts charts_;
    std::unique_ptr<TTwoCityReport> report_;
    QList<TNumberField *> numberFields_;
    TNumberField *popupField_ = nullptr;
    int fExchangeRate = 0;
    int areaValueOnEntry_ = 0;
    bool enlarged_ = false;
    bool filling_ = false;
};
