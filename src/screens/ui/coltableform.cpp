/*
 * Runs the cost-of-living table screen and, with the per-diem flag set, the per-diem table screen;
 * both are views over a TCityTable. TTableGridView shows the rows through TTableGridModel and
 * TTableGridDelegate. TTableHeaderView paints its own two-row heading: an optional base-city bar
 * and a row of column captions. Clicks from the header and the grid reach TCOLTableForm as cell
 * signals on one numbering, where rows 0 and 1 are header rows and row 2 is the first data row.
 * The form then opens pickers or pop-ups, edits the table, and calls Redraw after each change. It
 * also merges its menus into the main window, swaps itself in as the table's host while open, and
 * supplies printing, e-mail, clipboard text and a hidden all-areas export.
 */
#include "screens/ui/coltableform.h"

#include "areas/cities.h"
#include "areas/counties.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/settings.h"
#include "base/textutil.h"
#include "base/ui/barwaitform.h"
#include "base/ui/filedialogs.h"
#include "base/ui/mainwindowapi.h"
#include "engine/context.h"
#include "engine/taxes.h"
#include "engine/twocitycycle.h"
#include "report/reportcontext.h"
#include "report/templatefile.h"
#include "report/ui/printdlgs.h"
#include "screens/table/batchexport.h"
#include "screens/table/citytablefile.h"
#include "screens/table/citytablereport.h"
#include "screens/ui/inclevform.h"
#include "screens/ui/tablefactory.h"
#include "screens/ui/screenservices.h"
#include "screens/ui/twocityform.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <utility>

namespace {
const QColor kSilver(192, 192, 192);
const QColor kGrey(128, 128, 128);
const QColor kLightYellow(255, 255, 193);
const QColor kAqua(0, 255, 255);
const QColor kGridLine(160, 160, 160);
// Column widths in pixels. The table columns are #, name, five income levels and Average, adding
// up to 591. The per-diem columns are #, name, two currency values and two shortfall values.
constexpr int kColWidths[] = {32, 180, 64, 64, 64, 64, 64, 59};
constexpr int kPerDiemWidths[] = {32, 180, 96, 96, 96, 96};
// The heading row is split into two halves of 24 pixels: a caption band on top and the level or
// heading text below. In table mode the 20-pixel base-city bar sits above it.
constexpr int kHeadingHeight = 48;
constexpr int kRowHeight = 18;
constexpr int kTitleHeight = 60;

QFont GridFont(int points, bool bold = false)
{
    QFont f(QStringLiteral("Liberation Sans"), points);
    f.setBold(bold);
    return f;
}

// Draws text in r at the given size, or one size smaller when it does not fit.
void DrawFitted(QPainter &p, const QRect &r, int flags, const QString &text, int points, int smaller, bool bold = false)
{
    // Only one step down is tried. If the smaller size still overflows r, it is used anyway
    // without being measured again.
    QFont f = GridFont(points, bold);
    if (QFontMetrics(f).horizontalAdvance(text) > r.width())
        f = GridFont(smaller, bold);
    p.setFont(f);
    p.drawText(r, flags, text);
}

// The currency of an area's country, or US dollars for an area without one.
int AreaCurrency(const TCityDataRecord &area)
{
    return area.cntryIdx != 0 ? area.cntryIdx : UsCountryIdx;
}

// vtCOSTS, and any type not listed, falls through to the annual-costs title.
QString TableTitle(TValueType t)
{
    switch (t) {
    case vtPCT: return QStringLiteral("Percentages");
    case vtPCTDIFF: return QStringLiteral("Percent Differentials");
    default: return QStringLiteral("Annual Costs");
    }
}

// Progress of the all-areas export in the wait window; Cancel stops it.
class TBatchWait : public IBatchProgress
{
public:
    // The window is application-modal: while the run pumps events, only its
    // Cancel button takes input, so nothing can close the screen under it.
    TBatchWait() : wait_(QStringLiteral("Exporting All Areas"), nullptr, true)
    {
        // Qt ignores a modality change on a visible window, so the form is hidden, made
        // application-modal, and then shown again.
        wait_.form()->hide();
        wait_.form()->setWindowModality(Qt::ApplicationModal);
        wait_.form()->show();
    }
    bool Progress(int done, int total) override
    {
        // The product is taken in 64 bits so done*100 cannot overflow; for example, 3 of 8 gives
        // 37. A zero total shows 0 rather than dividing by zero. Returning false once Cancel is
        // pressed tells the run to stop.
        wait_.SetBarWaitPosition(total > 0 ? int(qint64(done) * 100 / total) : 0);
        return !wait_.cancelled();
    }

private:
    // The wait window lives exactly as long as this object, so BatchExport's scope decides when it
    // closes.
    TBarWait wait_;
};
}  // namespace

// ---------------------------------------------------------------------------

void TTableGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    const int col = index.column();
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    QColor back = Qt::white;
    // Column 0 and blank rows stay silver even when selected, so the aqua selection colour shows
    // only on data cells of filled rows.
    if (col == 0 || index.data(TTableGridModel::BlankRole).toBool())
        back = kSilver;
    else if (selected)
        back = kAqua;
    painter->fillRect(r, back);
    painter->setPen(kGridLine);
    // Only the bottom and right edges are drawn. Each cell then shares its neighbour's line, and
    // setShowGrid(false) on the view leaves no other lines.
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->setPen(Qt::black);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (col == 0) {
        DrawFitted(*painter, r.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text, 8, 7);
    } else if (col == 1) {
        // The name is cut at the end to fit the column, as the table cuts it
        // for a canvas.
        QFont f = GridFont(8);
        // Two pixels are kept free, and the text is drawn one pixel in from the left.
        const int width = r.width() - 2;
        QString shown = text;
        if (QFontMetrics(f).horizontalAdvance(shown) > width) {
            // At 7 points the name loses one character at a time until it fits. The isEmpty test
            // stops the loop if not even one character fits.
            f = GridFont(7);
            const QFontMetrics fm(f);
            while (!shown.isEmpty() && fm.horizontalAdvance(shown) > width)
                shown.chop(1);
        }
        painter->setFont(f);
        painter->drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
    } else if (!text.isEmpty()) {
        // Right margins: 10 pixels for every table value column; in per-diem mode 12 pixels for
        // the last column (5) and 6 for the others. Per-diem values may fall back to 6 points
        // instead of 7.
        const int right = perDiem_ ? (col == 5 ? 12 : 6) : 10;
        DrawFitted(*painter, r.adjusted(1, 0, -right, 0), Qt::AlignRight | Qt::AlignVCenter, text, 8, perDiem_ ? 6 : 7);
    }
    painter->restore();
}

// ---------------------------------------------------------------------------

TTableHeaderView::TTableHeaderView(TCityTable &table, bool perDiem, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), table_(table), perDiem_(perDiem)
{
    setObjectName(QStringLiteral("GridHeader"));
    // Sections cannot be resized, moved or clicked through the base class. Clicks are reported
    // only by this class's own mouse handlers as cellPressed and cellReleased.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    // Tracking on both the widget and its viewport makes mouseMoveEvent arrive with no button
    // held, which IsHandCell's cursor change needs.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // The per-diem heading has no base-city bar, so row 0 has zero height there.
    SetRow0Height(perDiem ? 0 : 20);
}

void TTableHeaderView::SetRow0Height(int h)
{
    row0Height_ = h;
    // The header height is fixed at the bar plus the heading: 68 pixels for the table, 48 for per
    // diem.
    setFixedHeight(row0Height_ + kHeadingHeight);
    viewport()->update();
}

QSize TTableHeaderView::sizeHint() const
{
    return QSize(QHeaderView::sizeHint().width(), row0Height_ + kHeadingHeight);
}

QRect TTableHeaderView::CellRect(int col, int row) const
{
    // The section's viewport position already includes horizontal scrolling, so the rectangle
    // matches what is painted. Any row other than 0 returns the heading rectangle.
    const int x = sectionViewportPosition(col);
    if (row == 0)
        return QRect(x, 0, sectionSize(col), row0Height_);
    return QRect(x, row0Height_, sectionSize(col), kHeadingHeight);
}

void TTableHeaderView::paintEvent(QPaintEvent *)
{
    // The base class's section painting is replaced entirely; this handler paints every pixel of
    // the header.
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::white);
    if (perDiem_)
        PaintPerDiem(p);
    else
        PaintCol(p);
}

void TTableHeaderView::PaintCol(QPainter &p) const
{
    // Right edge, in viewport pixels, of the last section; the bar and the horizontal lines span
    // up to it.
    const int right = sectionViewportPosition(count() - 1) + sectionSize(count() - 1);
    if (row0Height_ > 0) {
        const QRect bar(0, 0, right, row0Height_);
        p.fillRect(bar, kGrey);
        p.setPen(Qt::white);
        DrawFitted(p, bar, Qt::AlignCenter, QStringLiteral("Base City:  ") + table_.BaseCityName(), 8, 7, true);
    }
    const int top = row0Height_;
    const int half = kHeadingHeight / 2;
    for (int col = 0; col < count(); ++col) {
        const QRect cell = CellRect(col, 1);
        p.fillRect(cell, kSilver);
        p.setPen(Qt::black);
        // The # and name columns use the full heading height. Columns 2 to 7 get a yellow lower
        // half, and their upper halves are covered afterwards by the shared caption band.
        if (col < 2) {
            p.drawText(cell, Qt::AlignCenter, col == 0 ? QStringLiteral("#") : QStringLiteral("Comparison Cities"));
        } else {
            const QRect lower(cell.left(), top + half, cell.width(), kHeadingHeight - half);
            p.fillRect(lower, kLightYellow);
            QString text;
            int margin = 10;
            if (col <= 6) {
                // Column 2 shows level 1 and column 6 shows level 5, so the level index is col -
                // 1. A zero level leaves its cell blank.
                const Real48 v = table_.Earn(col - 1).v;
                text = v.isZero() ? QString() : TCityTable::CurrencyValueStr(v.toDouble(), 0);
                margin = 4;
            } else {
                text = QStringLiteral("Average");
            }
            DrawFitted(p, lower.adjusted(1, 0, -margin, 0), Qt::AlignRight | Qt::AlignVCenter, text, 8, 7);
        }
        p.setPen(kGridLine);
        p.drawLine(cell.topRight(), cell.bottomRight());
    }
    // The upper half over the levels carries the currency across the grid.
    const QRect band(sectionViewportPosition(2), top, right - sectionViewportPosition(2), half);
    p.fillRect(band, kSilver);
    p.setPen(Qt::black);
    QString caption = QStringLiteral("Base City Income Levels in ") + table_.CurrencyName();
    if (table_.Is_M_Used())
        caption += QStringLiteral("   (M = 1,000s)");
    DrawFitted(p, band, Qt::AlignCenter, caption, 8, 7);
    p.setPen(kGridLine);
    p.drawLine(band.bottomLeft(), band.bottomRight());
    p.drawLine(QPoint(0, top + kHeadingHeight - 1), QPoint(right, top + kHeadingHeight - 1));
}

void TTableHeaderView::PaintPerDiem(QPainter &p) const
{
    const int top = row0Height_;
    const int half = kHeadingHeight / 2;
    const int right = sectionViewportPosition(count() - 1) + sectionSize(count() - 1);
    // One caption per per-diem column, indexed by section number.
    static const char *headings[] = {"#", "Comparison Cities", "Lodging", "Food/Other", "Lodging", "Food/Other"};
    for (int col = 0; col < count(); ++col) {
        const QRect cell = CellRect(col, 1);
        p.fillRect(cell, kSilver);
        p.setPen(Qt::black);
        const QString text = QString::fromLatin1(headings[col]);
        if (col < 2) {
            p.drawText(cell, Qt::AlignCenter, text);
        } else {
            const QRect lower(cell.left(), top + half, cell.width(), kHeadingHeight - half);
            p.fillRect(lower, kLightYellow);
            DrawFitted(p, lower, Qt::AlignCenter, text, 8, 6);
        }
        p.setPen(kGridLine);
        p.drawLine(cell.topRight(), cell.bottomRight());
    }
    // "cur" spans columns 2 and 3 and "shortfall" spans columns 4 and 5. The vertical line at
    // cur's right edge separates the two captions, and the line at mid-height separates them from
    // the headings.
    const QRect cur(sectionViewportPosition(2), top, sectionSize(2) + sectionSize(3), half);
    const QRect shortfall(sectionViewportPosition(4), top, sectionSize(4) + sectionSize(5), half);
    p.fillRect(cur, kSilver);
    p.fillRect(shortfall, kSilver);
    p.setPen(Qt::black);
    DrawFitted(p, cur, Qt::AlignCenter, table_.CurrencyName(), 8, 6);
    DrawFitted(p, shortfall, Qt::AlignCenter, QStringLiteral("KVO Shortfall Analysis"), 8, 6);
    p.setPen(kGridLine);
    p.drawLine(cur.topRight(), cur.bottomRight());
    p.drawLine(QPoint(cur.left(), top + half), QPoint(right, top + half));
    p.drawLine(QPoint(0, top + kHeadingHeight - 1), QPoint(right, top + kHeadingHeight - 1));
}

// Follows FixedCellReleased: only these header cells do something on a click, so only they show a
// hand cursor. col is negative when the pointer is past the last section.
bool TTableHeaderView::IsHandCell(int col, int row) const
{
    if (col < 0)
        return false;
    if (perDiem_)
        return row == 1 && (col == 2 || col == 3);
    return row == 0 || (row == 1 && col > 1);
}

void TTableHeaderView::mousePressEvent(QMouseEvent *event)
{
    // pressed_ makes a release count only if its press began in this header. A drag that starts in
    // the grid and ends here emits nothing.
    pressed_ = true;
    const QPoint pos = event->position().toPoint();
    emit cellPressed(logicalIndexAt(pos.x()), RowAt(pos.y()));
    event->accept();
}

void TTableHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed_)
        return;
    pressed_ = false;
    const QPoint pos = event->position().toPoint();
    // The global position lets the form pop its menu up under the pointer.
    emit cellReleased(logicalIndexAt(pos.x()), RowAt(pos.y()), event->globalPosition().toPoint());
    event->accept();
}

void TTableHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    viewport()->setCursor(IsHandCell(logicalIndexAt(pos.x()), RowAt(pos.y())) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->accept();
}

void TTableHeaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Double clicks are swallowed; the press and release pair has already been reported.
    event->accept();
}

// ---------------------------------------------------------------------------

void TTableGridView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The row is shifted by 2 to match the form's numbering, where rows 0 and 1 are header rows.
    // The signal goes out before the base class moves the current index, so the form still sees
    // the selection from before the click.
    emit cellPressed(columnAt(pos.x()), rowAt(pos.y()) + 2);
    QTableView::mousePressEvent(event);
}

void TTableGridView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class handles the release first, so selection is final. Releases below the last row
    // or from other buttons emit nothing.
    QTableView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y());
    if (row >= 0 && event->button() == Qt::LeftButton)
        emit cellReleased(columnAt(pos.x()), row + 2);
}

void TTableGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y());
    if (row < 0 || event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // The clicked row becomes current before the signal, so SelRow in the handler returns it. A
    // column past the last one is clamped to 0.
    setCurrentIndex(model()->index(row, std::max(0, columnAt(pos.x()))));
    event->accept();
    emit cellDoubleClicked(columnAt(pos.x()), row + 2);
}

void TTableGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The hand cursor marks the name column, where clicks open the area picker.
    viewport()->setCursor(columnAt(pos.x()) == 1 && rowAt(pos.y()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QTableView::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------

TCOLTableForm::TCOLTableForm(TMainWindowApi *mainForm, TReportContext &report, TEngineContext &engine,
                             TCityTable &table, TCityTableFile &file, TScreenServices &services,
                             QWidget *parent)
    : TCOLTableForm(mainForm, report, engine, table, file, services, false, parent)
{
}

TCOLTableForm::TCOLTableForm(TMainWindowApi *mainForm, TReportContext &report, TEngineContext &engine,
                             TCityTable &table, TCityTableFile &file, TScreenServices &services, bool perDiem,
                             QWidget *parent)
    : TBaseForm(mainForm, report, parent), engine_(engine), table_(table), file_(file), services_(services),
      perDiem_(perDiem)
{
    setObjectName(perDiem ? QStringLiteral("PerDiemTableForm") : QStringLiteral("COLTableForm"));
    // The program's base area is saved so the destructor can put it back if the user does not
    // choose a new one here.
    if (const TTwoCityCycle *c = table_.Comparison())
        SaveGlobalBaseCity = c->Base();
    RestoreGlobalBaseCity = true;
    helpFileId = perDiem ? 10025 : 10020;
    // Report variables go to ReportProcVariable, which covers the table's own variables before the
    // common ones.
    ReportProc.OnVariable = [this](TReportProcessor &proc, TVariable &v, QByteArray &) {
        return ReportProcVariable(proc, v);
    };
    // The program's own host (file name in the status bar, the save
    // question at exit) takes over again when the screen closes.
    previousHost_ = table_.Host();
    // The form takes over as host while open; the previous host is restored in the destructor.
    table_.SetHost(this);
    if (services_.Activity() && mainForm)
        table_.SetActivitySink(services_.Activity(), mainForm->ScreenName());
    // Construction order matters. The model must exist before BuildControls gives it to the grid.
    // BuildMenus must fill SortItems and ValueTypeItems before OpenTable checks them. OpenTable
    // ends in Redraw, which uses labels made by BuildControls.
    gridModel_ = new TTableGridModel(table_, perDiem_, this);
    BuildControls();
    BuildMenus();
    OpenTable();
    resize(633, 520);
    // Starts with the first table row selected.
    SelectRow(1);
    Redraw();
    file_.SetFileName();
}

TCOLTableForm::~TCOLTableForm()
{
    // Shows again the main menu's Tax Residency item that BuildMenus hid for the per-diem screen.
    if (taxResidencyItem_)
        taxResidencyItem_->setVisible(true);
    // RestoreGlobalBaseCity is cleared when the user picks a base area, so a deliberate choice
    // stays in effect.
    if (RestoreGlobalBaseCity && table_.Comparison())
        table_.Comparison()->SetBaseArea(SaveGlobalBaseCity);
    // The host is handed back only while this form still holds it.
    if (table_.Host() == this)
        table_.SetHost(previousHost_);
    // The grid lets go of the model before the form's members and children are destroyed.
    Grid->setModel(nullptr);
}

void TCOLTableForm::BuildControls()
{
    TitlePanel = new QWidget(ClientPanel);
    TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
    TitleLabel = new QLabel(perDiem_ ? QStringLiteral("Estimated Per Diems") : QStringLiteral("Cost-of-Living Table By Income Level"),
                            TitlePanel);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont title = font();
    title.setPointSize(11);
    title.setBold(true);
    TitleLabel->setFont(title);
    TitleLabel->setGeometry(6, 4, 330, 20);

    // Builds a link-styled TClickLabel on the title panel; its pressed signal acts as the click.
    auto clickLabel = [this](const char *name) {
        auto *l = new TClickLabel(TitlePanel);
        l->setObjectName(QLatin1String(name));
        l->setCursor(Qt::PointingHandCursor);
        l->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
        return l;
    };
    ValueTypeLabel = clickLabel("ValueTypeLabel");
    ValueTypeLabel->setGeometry(8, 26, 200, 16);
    QFont bold = font();
    bold.setBold(true);
    ValueTypeLabel->setFont(bold);
    // The value-type pop-up opens just below the label.
    connect(ValueTypeLabel, &TClickLabel::pressed, this, [this] {
        ValueTypePopup->popup(ValueTypeLabel->mapToGlobal(QPoint(0, ValueTypeLabel->height())));
    });

    HomeRentPanel = new QLabel(QStringLiteral("Rental Values Only"), TitlePanel);
    HomeRentPanel->setObjectName(QStringLiteral("HomeRentPanel"));
    HomeRentPanel->setAlignment(Qt::AlignCenter);
    HomeRentPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    HomeRentPanel->setGeometry(440, 4, 130, 18);
    Label1 = new QLabel(QStringLiteral("Tax Residency:"), TitlePanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(360, 26, 80, 16);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TaxResidencyLabel = clickLabel("TaxResidencyLabel");
    TaxResidencyLabel->setGeometry(444, 26, 170, 16);
    connect(TaxResidencyLabel, &TClickLabel::pressed, this, [this] { GetTaxResidency(); });
    // Why a table value differs from the two-city screen's at the same
    // earnings (the methodology document explains it).
    HouseholdNote = new QLabel(QStringLiteral("Table values assume the default household at each earnings level; "
                                              "see Methodology."),
                               TitlePanel);
    HouseholdNote->setObjectName(QStringLiteral("HouseholdNote"));
    QFont note = font();
    note.setItalic(true);
    HouseholdNote->setFont(note);
    HouseholdNote->setStyleSheet(QStringLiteral("color: #555555;"));
    HouseholdNote->setGeometry(8, 43, 600, 16);
    // The per-diem title row keeps only the heading; Relayout gives it a 28-pixel panel instead of
    // 60.
    if (perDiem_) {
        ValueTypeLabel->hide();
        HomeRentPanel->hide();
        Label1->hide();
        TaxResidencyLabel->hide();
        HouseholdNote->hide();
    }

    Grid = new TTableGridView(ClientPanel);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The header holds the table so it can paint the base city, the income levels and the currency
    // name.
    GridHeader = new TTableHeaderView(table_, perDiem_, Grid);
    Grid->setHorizontalHeader(GridHeader);
    Grid->setModel(gridModel_);
    Grid->setItemDelegate(new TTableGridDelegate(perDiem_, Grid));
    // Row numbers are drawn in column 0, so the vertical header is hidden. A minimum section size
    // of 1 lets the 18-pixel default apply.
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setMinimumSectionSize(1);
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->setShowGrid(false);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No horizontal bar is needed because Relayout makes the grid as wide as its columns. The
    // vertical bar is always shown so the width Relayout reserves for it is always used.
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Grid->setTabKeyNavigation(false);
    Grid->viewport()->setMouseTracking(true);
    Grid->setFont(GridFont(8));
    // The loop count must match the model's column count for the mode: 6 for per diem, 8
    // otherwise.
    if (perDiem_) {
        for (int c = 0; c < 6; ++c)
            Grid->setColumnWidth(c, kPerDiemWidths[c]);
    } else {
        for (int c = 0; c < 8; ++c)
            Grid->setColumnWidth(c, kColWidths[c]);
    }
    connect(Grid, &TTableGridView::cellPressed, this, [this](int, int) {
        MouseDownEvent = true;
        // The row selected before this click: a click on its area cell
        // opens the picker, a click on another row only selects.
        LastRow = SelRow() + 1;
    });
    connect(Grid, &TTableGridView::cellReleased, this, &TCOLTableForm::DataCellReleased);
    // A double click opens the picker at once. Clearing MouseDownEvent makes DataCellReleased
    // ignore the release that follows, so the picker does not open twice.
    connect(Grid, &TTableGridView::cellDoubleClicked, this, [this](int, int) {
        LastRow = SelRow() + 1;
        MouseDownEvent = false;
        GetDestCity(QString());
    });
    // A header press arms FixedCellReleased the same way a grid press arms DataCellReleased.
    connect(GridHeader, &TTableHeaderView::cellPressed, this, [this](int, int) { MouseDownEvent = true; });
    connect(GridHeader, &TTableHeaderView::cellReleased, this, &TCOLTableForm::FixedCellReleased);
}

void TCOLTableForm::BuildMenus()
{
    // Adds a menu item named after its caption and connects it to a slot or lambda on this form.
    auto item = [this](QMenu *menu, const QString &caption, auto slot) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    FileMenu = new QMenu(QStringLiteral("&File"), this);
    // Loading replaces the table's contents, so the screen is redrawn afterwards.
    item(FileMenu, QStringLiteral("&Load"), [this] {
        file_.UserLoadFromDisk();
        Redraw();
    });
    item(FileMenu, QStringLiteral("&Save"), [this] { file_.UserSaveToDisk(); });
    item(FileMenu, QStringLiteral("Print Pre&view"), &TCOLTableForm::PrintPreview);
    FileMenu->addSeparator();

    EditMenu = new QMenu(QStringLiteral("&Edit"), this);
    EditMenu->addSeparator();
    IncomeLevelsItem = item(EditMenu, QStringLiteral("&Income Levels"), &TCOLTableForm::IncomeLevels);
    item(EditMenu, QStringLiteral("Cu&rrency"), &TCOLTableForm::ChangeCurrency);
    // "Income Levels" has the I.
    InsertRowItem = item(EditMenu, QStringLiteral("Insert Ro&w"), &TCOLTableForm::InsertRow);
    // Insert and Delete act on the selected row.
    InsertRowItem->setShortcut(QKeySequence(Qt::Key_Insert));
    DeleteRowItem = item(EditMenu, QStringLiteral("&Delete Row"), &TCOLTableForm::DeleteRow);
    DeleteRowItem->setShortcut(QKeySequence(Qt::Key_Delete));
    item(EditMenu, QStringLiteral("Delete &All Cities"), &TCOLTableForm::DeleteAllCities);
    EditMenu->addSeparator();
    // The keys work wherever the screen is shown, with or without the menu bar.
    addAction(InsertRowItem);
    addAction(DeleteRowItem);
    // Income levels exist only in the table screen.
    IncomeLevelsItem->setVisible(!perDiem_);

    ViewMenu = new QMenu(QStringLiteral("&View"), this);
    SortMenu = ViewMenu->addMenu(QStringLiteral("&Sort Rows"));
    SortMenu->setObjectName(QStringLiteral("SortMenu"));
    auto *sortGroup = new QActionGroup(this);
    // No key is ticked while the rows are not in its order.
    sortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // Sort keys are numbered 0 for name, 1 to 5 for the level columns and 6 for Average. The blank
    // captions of items 1 to 5 are filled in by SortRowsAboutToShow.
    for (int i = 0; i <= 6; ++i) {
        QAction *a = SortMenu->addAction(i == 0 ? QStringLiteral("By City Name")
                                                : i == 6 ? QStringLiteral("Average Column") : QString());
        a->setCheckable(true);
        a->setData(i);
        sortGroup->addAction(a);
        SortItems << a;
    }
    SortMenu->addSeparator();
    auto *orderGroup = new QActionGroup(this);
    AscendingItem = SortMenu->addAction(QStringLiteral("&Ascending"));
    DescendingItem = SortMenu->addAction(QStringLiteral("&Descending"));
    for (QAction *a : {AscendingItem, DescendingItem}) {
        a->setCheckable(true);
        // Both direction items carry 7, which SortItemClick treats as "keep the current key".
        a->setData(7);
        orderGroup->addAction(a);
    }
    connect(SortMenu, &QMenu::aboutToShow, this, &TCOLTableForm::SortRowsAboutToShow);
    connect(SortMenu, &QMenu::triggered, this, &TCOLTableForm::SortItemClick);
    // Called once now so the items have their captions and visibility before the menu is first
    // opened.
    SortRowsAboutToShow();

    ValueTypeMenu = ViewMenu->addMenu(QStringLiteral("&Value Type"));
    ValueTypeMenu->setObjectName(QStringLiteral("ValueTypeMenu"));
    ValueTypePopup = new QMenu(this);
    ValueTypePopup->setObjectName(QStringLiteral("ValueTypePopup"));
    auto *typeGroup = new QActionGroup(this);
    const char *types[] = {"&Percent", "Percent &Difference", "&Annual"};
    // The item's index is cast to TValueType, and SetValueTypeMenu looks items up by that value,
    // so this order must follow the enum.
    for (int i = 0; i < 3; ++i) {
        QAction *a = ValueTypeMenu->addAction(QLatin1String(types[i]));
        a->setCheckable(true);
        typeGroup->addAction(a);
        // The label's pop-up offers the same items.
        ValueTypePopup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { SetValueType(TValueType(i)); });
        ValueTypeItems << a;
    }
    ValueTypeMenu->menuAction()->setVisible(!perDiem_);
    ViewMenu->addSeparator();

    // Opened from the income-level headings by FixedCellReleased.
    LevelsAndCurrencyPopup = new QMenu(this);
    LevelsAndCurrencyPopup->setObjectName(QStringLiteral("LevelsAndCurrencyPopup"));
    LevelsAndCurrencyPopup->addAction(QStringLiteral("Modify Base City Income Levels"), this, &TCOLTableForm::IncomeLevels);
    LevelsAndCurrencyPopup->addAction(QStringLiteral("Change Currency"), this, &TCOLTableForm::ChangeCurrency);

    if (TMainWindowApi *main = mainForm()) {
        if (QMenu *edit = main->topMenu(QStringLiteral("&Edit"))) {
            // The screen's menus are merged into the main window's File, Edit and View menus at
            // the given positions.
            main->InsInMainMenu(EditMenu, edit, 4);
            if (perDiem_) {
                for (QAction *a : edit->actions())
                    if (a->text() == QLatin1String("&Tax Residency") && a->isVisible()) {
                        taxResidencyItem_ = a;
                        a->setVisible(false);
                    }
            }
        }
        if (QMenu *view = main->topMenu(QStringLiteral("&View")))
            main->InsInMainMenu(ViewMenu, view, 0);
        if (QMenu *file = main->topMenu(QStringLiteral("&File")))
            main->InsInMainMenu(FileMenu, file, 0);
    }
}

void TCOLTableForm::OpenTable()
{
    table_.SetTableType(perDiem_ ? PDIEM : COL);
    // A table with more than one row keeps its own base city; SetBaseCity is called again with it.
    if (table_.GetLastRow() > 1) {
        table_.SetBaseCity(table_.BaseCity());
    } else if (table_.Comparison() && !table_.Comparison()->Base().isEmpty()) {
        // A new table starts from the two-city screen's areas.
        const TCityDataRecord base = table_.Comparison()->Base();
        const TCityDataRecord dest = table_.Comparison()->Dest();
        table_.SetBaseCityByUser(base);
        table_.SetCurrency(AreaCurrency(base));
        if (!dest.isEmpty())
            table_.PutDestCity(dest, 1);
        // The seeded contents are marked unmodified, so closing the screen does not ask to save
        // them.
        table_.SetModified(false);
    }
    // The sort key and direction checkmarks are taken from the table.
    SortItems.value(table_.SortIndex())->setChecked(true);
    (table_.SortAscend() ? AscendingItem : DescendingItem)->setChecked(true);
    SetValueTypeMenu();
}

// ---------------------------------------------------------------------------

int TCOLTableForm::SelRow() const
{
    // Returns the 1-based table row, which is the model row plus 1. With no current index it falls
    // back to row 1.
    const QModelIndex i = Grid->currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

void TCOLTableForm::SelectRow(int row)
{
    // The row is clamped to 1..MaxRows, and the name column is selected.
    row = std::clamp(row, 1, int(TCityTable::MaxRows));
    Grid->setCurrentIndex(gridModel_->index(row - 1, 1));
}

QWidget *TCOLTableForm::CellWidget(int row) const
{
    // Rows 0 and 1 belong to the header and are painted on its viewport. Data rows are on the
    // grid's viewport.
    return row < 2 ? GridHeader->viewport() : Grid->viewport();
}

QRect TCOLTableForm::CellRect(int col, int row) const
{
    if (row < 2)
        return GridHeader->CellRect(col, row);
    // Form row r is model row r - 2; for example, row 5 is model row 3, which is table row 4.
    return Grid->visualRect(gridModel_->index(row - 2, col));
}

void TCOLTableForm::Redraw()
{
    // Each change to the table goes through here: the model re-reads the table and both viewports
    // are repainted. The tax-residency and value-type labels are refreshed too.
    gridModel_->Refresh();
    GridHeader->viewport()->update();
    Grid->viewport()->update();
    TaxResidencyLabel->setText(engine_.taxResidency.name);
    ValueTypeLabel->setText(TableTitle(table_.ValueType()));
}

void TCOLTableForm::Relayout()
{
    const int top = perDiem_ ? 28 : kTitleHeight;
    TitlePanel->setGeometry(0, 0, width(), top);
    // The grid is as wide as its columns, plus the scroll bar and 2 pixels of frame; in table mode
    // that is 591 + 2 + the bar. It is capped at the window width less 8 pixels but kept at least
    // 100 wide. Its height is kept at least 80.
    int gridWidth = 2 + Grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < gridModel_->columnCount(); ++c)
        gridWidth += Grid->columnWidth(c);
    Grid->setGeometry(4, top, std::min(gridWidth, std::max(100, width() - 8)), std::max(80, height() - top - 4));
}

void TCOLTableForm::resizeEvent(QResizeEvent *event)
{
    TBaseForm::resizeEvent(event);
    Relayout();
}

// ---------------------------------------------------------------------------

void TCOLTableForm::FixedCellReleased(int col, int row, const QPoint &globalPos)
{
    // Acts only on a release whose press began in the header, and only once per press.
    if (!MouseDownEvent)
        return;
    MouseDownEvent = false;
    OkSetLastRow = true;
    if (perDiem_) {
        // In per-diem mode only the two currency headings react, opening the currency choice.
        if (row == 1 && (col == 2 || col == 3))
            ChangeCurrency();
        return;
    }
    // In the table, the base-city bar opens the area picker, and any heading right of the name
    // column opens the levels and currency pop-up.
    if (row == 0)
        GetBaseCity();
    else if (row == 1 && col > 1)
        LevelsAndCurrencyPopup->popup(globalPos);
}

void TCOLTableForm::DataCellReleased(int col, int row)
{
    if (!MouseDownEvent)
        return;
    MouseDownEvent = false;
    // A click opens the picker only on the name of the row that was already selected. For example,
    // with model row 3 selected, LastRow is 5, and a release on that row's name also reports 5.
    if (col == 1 && LastRow == row)
        GetDestCity(QString());
    OkSetLastRow = true;
}

void TCOLTableForm::GetNewCity(int cityTag)
{
    // Tag 0 is the base area; any other tag picks a destination for the selected row.
    if (cityTag == 0)
        GetBaseCity();
    else
        GetDestCity(QString());
}

void TCOLTableForm::GetBaseCity()
{
    TCityDataRecord chosen;
    // Cancelling, or choosing nothing, leaves the table unchanged.
    const bool ok = services_.ChooseArea(this, 0, chosen);
    if (!ok || chosen.isEmpty())
        return;
    // The fixed tax residency is released because it holds only until the base area changes.
    ReleaseTaxResidency(engine_);
    // The table's base area becomes the program's (SetBaseCity hands it on).
    table_.SetBaseCityByUser(chosen);
    // The currency follows the new base area's country, or US dollars if it has none.
    table_.SetCurrency(AreaCurrency(chosen));
    table_.SetModified(true);
    // The destructor no longer restores the saved base area.
    RestoreGlobalBaseCity = false;
    Redraw();
}

void TCOLTableForm::GetDestCity(const QString &firstKey)
{
    TCityDataRecord chosen;
    // firstKey prefills the picker with the letters typed so far.
    const bool ok = services_.ChooseTableArea(this, firstKey, chosen);
    if (ok && !chosen.isEmpty()) {
        const int row = SelRow();
        // After a successful insert the selection moves down one row, unless it is on the last
        // row, so repeated picks fill the table downward.
        if (table_.InsertDestCity(chosen, row) && row < TCityTable::MaxRows)
            SelectRow(row + 1);
    }
    // Focus and a redraw are restored even when the picker was cancelled.
    Grid->setFocus();
    Redraw();
    OkSetLastRow = true;
}

bool TCOLTableForm::FormKeyPress(QKeyEvent *event)
{
    const QString text = event->text();
    // Only one printable character counts, and only without Ctrl, Alt or Meta; returning false
    // leaves the key to normal handling.
    if (text.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // The first letter starts the name; what follows within a moment joins
    // it, then the dialog opens with all of it.
    if (!typeAhead_.isEmpty()) {
        typeAhead_ += text;
        typeAheadTimer_->start();
        return true;
    }
    const QChar c = text.at(0).toUpper();
    // The first character must be a letter; it is stored in upper case.
    if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
        return false;
    // The timer is created once and reused.
    if (!typeAheadTimer_) {
        typeAheadTimer_ = new QTimer(this);
        typeAheadTimer_->setSingleShot(true);
        typeAheadTimer_->setInterval(TypeAheadMs);
        // exchange hands over the buffer and empties it, so the next key starts a new name.
        connect(typeAheadTimer_, &QTimer::timeout, this, [this] { GetDestCity(std::exchange(typeAhead_, QString())); });
    }
    typeAhead_ = QString(c);
    typeAheadTimer_->start();
    return true;
}

bool TCOLTableForm::FormKeyUp(QKeyEvent *event)
{
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier;
    // Fires only for F12 with exactly Ctrl, Alt and Shift (no Meta) and no mouse button held.
    if (event->key() != Qt::Key_F12 || (event->modifiers() & all) != (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)
        || QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    BatchExport();
    return true;
}

void TCOLTableForm::BatchExport()
{
    auto input = [this](const QString &prompt, QString &text) { return services_.InputText(this, prompt, text); };
    const QString word = settings::ExportAccessWord.get().toLower();
    QString typed;
    // The access word is asked again until it matches; cancelling at any prompt ends the export.
    do {
        if (!input(QStringLiteral("pw"), typed))
            return;
    } while (!ExportAccessWordMatches(typed, word));
    QString fileName;
    // A blank file name ends the export.
    if (!input(QStringLiteral("file name:"), fileName) || fileName.trimmed().isEmpty())
        return;
    TBatchExportResult result;
    {
        TBatchWait wait;
        result = RunBatchExport(table_, fileName, &wait);
    }
    // The run was given the screen's table, so the screen is redrawn before the result is shown.
    Redraw();
    if (result.status == TBatchExportResult::Status::Failed)
        ShowError(Messages(), result.Message());
    else
        ShowInformation(Messages(), result.Message());
}

void TCOLTableForm::IncomeLevels()
{
    if (perDiem_)
        return;
    // Returns without changes when the editor is cancelled. Otherwise every row is recalculated
    // with the new levels.
    if (!TIncLevForm::Edit(table_, Messages(), this, [this](int topic) { services_.ShowHelp(topic); }))
        return;
    table_.CalcAllCities();
    Redraw();
}

void TCOLTableForm::ChangeCurrency()
{
    // Redraws only when the prompt reports that the currency changed.
    if (table_.SetCurrencyPrompt())
        Redraw();
}

void TCOLTableForm::InsertRow()
{
    // Both edits act on the selected row.
    table_.InsertBlankRow(SelRow());
    Redraw();
}

void TCOLTableForm::DeleteRow()
{
    table_.DeleteDestCity(SelRow());
    Redraw();
}

void TCOLTableForm::DeleteAllCities()
{
    // Clear(false) asks first; only a Yes answer empties the table and returns the selection to
    // row 1.
    if (table_.Clear(false) != TUserMessages::Answer::Yes)
        return;
    SelectRow(1);
    Redraw();
}

void TCOLTableForm::SortRowsAboutToShow()
{
    // Items 1 to 5 are relabelled on each opening. In the table they show that level's amount, for
    // example "50,000 Column". In per diem they show the grid column number, "Column 2" to "Column
    // 5", with item 5 hidden because per diem has four value columns.
    for (int i = 1; i <= 5; ++i) {
        QAction *a = SortItems[i];
        if (perDiem_) {
            a->setText(QStringLiteral("Column %1").arg(i + 1));
            a->setVisible(i <= 4);
        } else {
            a->setText(FormatNumber(table_.Earn(i).v.toLongDouble(), 0, 0, true) + QStringLiteral(" Column"));
        }
    }
    SortItems[6]->setVisible(!perDiem_);
    // A key is ticked only while the rows are in its order. The ExclusiveOptional group allows
    // none to be ticked.
    const bool sorted = table_.RowsInSortOrder();
    for (int i = 0; i < SortItems.size(); ++i)
        SortItems[i]->setChecked(sorted && i == table_.SortIndex());
}

void TCOLTableForm::SortItemClick(QAction *item)
{
    // Clicking a ticked item in an ExclusiveOptional group unticks it, so the tick is set again
    // here.
    item->setChecked(true);
    const int pos = item->data().toInt();
    // Ascending and Descending carry 7 and keep the current key; the direction is read from the
    // group after the click.
    const int index = pos <= 6 ? pos : table_.SortIndex();
    table_.SetSort(index, AscendingItem->isChecked());
    table_.SortCityTable();
    Redraw();
}

void TCOLTableForm::SetValueType(TValueType t)
{
    table_.SetValueType(t);
    // SetValueTypeMenu updates the checkmark, the label and the grid.
    SetValueTypeMenu();
}

void TCOLTableForm::SetValueTypeMenu()
{
    // ValueTypeItems is indexed by the TValueType value, following the order in which BuildMenus
    // added them.
    ValueTypeItems.value(int(table_.ValueType()))->setChecked(true);
    ValueTypeLabel->setText(TableTitle(table_.ValueType()));
    Redraw();
}

// ---------------------------------------------------------------------------

void TCOLTableForm::GetUsrDefAve()
{
    // The program reloads the screen's areas once the editor closes.
    services_.EditUserDefAverages(this);
}

void TCOLTableForm::ReloadUserDefAreas()
{
    // Averages may have changed: the table takes their data again.
    table_.ReloadUserDefinedAreas();
    Redraw();
}

void TCOLTableForm::ShowCounties()
{
    // Requires a filled row. The message combines the base city, the selected row's area and the
    // county and country data.
    const int row = SelRow();
    if (table_.IsRowEmpty(row)) {
        ShowInformation(Messages(), QStringLiteral("Please first select a row that contains a city."));
        return;
    }
    ShowInformation(Messages(), CountyMessage(table_.BaseCity(), table_.Row(row), engine_.db.Counties(), engine_.db.Countries()));
}

void TCOLTableForm::GetTaxResidency()
{
    // ChooseCountry returns 0 or less when cancelled.
    const int country = services_.ChooseCountry(this, false);
    if (country <= 0)
        return;
    // Fixed until the base area changes; the base area's own values depend
    // on it too.
    FixTaxResidency(engine_, country);
    // Recalculate updates the values for the new residency before the grid is redrawn.
    table_.Recalculate();
    Redraw();
}

void TCOLTableForm::Update()
{
    // The tax equalization option changed: the base area's values too.
    table_.Recalculate();
    Redraw();
}

// ---------------------------------------------------------------------------

QString AskTableFileName(QWidget *parent, const QString &current, bool save)
{
    // The current table's name is offered in the folder used last.
    const TFileDialogRequest request{save ? QStringLiteral("Save Table to Disk") : QStringLiteral("Load Table From Disk"),
                                     {QStringLiteral("Movara Table File (*.mvt)")},
                                     QStringLiteral("mvt"),
                                     current};
    // Save and open use the same table-file filter and default extension, and start from the
    // current file name.
    return save ? AskFileToSave(parent, request) : AskFileToOpen(parent, request);
}

QString TCOLTableForm::SaveTableFileName(const QString &current)
{
    // Both file-name prompts are left to the screen services, with this form as parent.
    return services_.SaveTableFileName(this, current);
}

QString TCOLTableForm::LoadTableFileName(const QString &current)
{
    return services_.LoadTableFileName(this, current);
}

int TCOLTableForm::ChooseCurrency(int current)
{
    // The current currency is not passed on; the chosen country's index is returned as the
    // currency.
    Q_UNUSED(current);
    return services_.ChooseCountry(this, true);
}

void TCOLTableForm::ShowTableFileName(const QString &text)
{
    // The table's file name is shown in status-bar panel 2 while this screen is the host.
    if (mainForm())
        mainForm()->setStatusText(2, text);
}

// ---------------------------------------------------------------------------

void TCOLTableForm::PrintScreen()
{
    // A cancelled print dialog prints nothing.
    if (!services_.PrintDialog(this, ReportProc.Printer()))
        return;
    try {
        // The per-diem form overrides CreateReport, so its own title and template replace these.
        CreateReport(false, QStringLiteral("Printing COL Table"), TemplateName());
    } catch (const EAbort &) {
    } catch (const EMovaraError &e) {
        ShowError(Messages(), e.message());
    }
}

void TCOLTableForm::PrintPreview()
{
    // The report File > Print prints, page by page on the screen.
    try {
        // PrintLastRow is set before every report run so that the report's row loop stops at the
        // table's last row.
        PrintLastRow = table_.GetLastRow();
        ReportProc.PrintPreviewInit(perDiem_ ? QStringLiteral("Printing Per Diem Table") : QStringLiteral("Printing COL Table"),
                                    ResolveTemplateName(context().ProgramDir(), TemplateName()), true, true, nullptr);
    } catch (const EMovaraError &e) {
        ShowError(Messages(), e.message());
    }
}

void TCOLTableForm::CreateReport(bool toGifFile, const QString &title, const QString &fn)
{
    PrintLastRow = table_.GetLastRow();
    CallPrintInit(title, fn, true, true, toGifFile, QStringLiteral("_f1"));
}

QString TCOLTableForm::ReportProcVariable(TReportProcessor &proc, TVariable &v)
{
    // Names are cut to a width in report units of the report's own canvas.
    const TTextWidth width = [&proc](const QString &s) {
        QPainter *canvas = proc.GetCanvas();
        return canvas ? proc.Px2Units(canvas->fontMetrics().horizontalAdvance(s)) : int(s.size());
    };
    if (perDiem_ && v.id == 6) {
        // Per diems are whole amounts whatever value type the COL table shows.
        const int row = v.loopIdx[1];
        const int cell = v.i[1];
        if (row < 1 || row > TCityTable::MaxRows || cell < 1 || cell > TCityTable::CellCount)
            return QString();
        const long double value = table_.Cell(row, cell).toLongDouble();
        const QString text = TCityTable::CurrencyValueStr(double(value), 0);
        // A zero value, or one that formats to "0", is printed blank.
        return (value == 0 || text == QLatin1String("0")) ? QString() : text;
    }
    // Variables the table report does not know fall back to the common ones.
    if (const std::optional<QString> answer = TCityTableReport(table_, file_.CTFileName()).Variable(v, width))
        return *answer;
    return CommonReportVariable(v, context());
}

void TCOLTableForm::SendEmail(bool exportToPdfOnly)
{
    const QString pdf = PdfFileName();
    {
        // The wait window closes at the end of this scope, before the e-mail form opens. A report
        // error returns before any e-mail is started.
        TBarWait wait(exportToPdfOnly ? QStringLiteral("Generating Exports") : QStringLiteral("Creating E-Mail Attachments"),
                      this);
        try {
            PrintLastRow = table_.GetLastRow();
            ReportProc.InitProperties(perDiem_ ? QStringLiteral("Printing Per Diem Table") : QStringLiteral("Printing COL Table"),
                                      ResolveTemplateName(context().ProgramDir(), TemplateName()), true, true, nullptr);
            // The PDF is written into the program folder; the e-mail call is given only the bare
            // names of it and of the methodology PDF.
            ReportProc.PrintToPDF(context().ProgramDir() + pdf, QStringLiteral("KVO Tessalia"),
                                  QGuiApplication::applicationDisplayName(), 0, 8.5, 11);
        } catch (const EMovaraError &e) {
            ShowError(Messages(), e.message());
            return;
        }
        wait.SetBarWaitPosition(100, false);
    }
    if (mainForm())
        mainForm()->EmailFiles({pdf, QStringLiteral("MVMethod.pdf")}, perDiem_ ? TEmailForm::PerDiem : TEmailForm::ColTable,
                               exportToPdfOnly, false);
}

// ---------------------------------------------------------------------------

bool TCOLTableForm::CopyToClipboard(QChar separator)
{
    // An empty table puts nothing on the clipboard ("Table is empty.").
    if (table_.Empty())
        return false;
    return TBaseForm::CopyToClipboard(separator);
}

void TCOLTableForm::CopyToClipboardProc(const TClpBrdFunc &fs, QStringList &ts, bool &isGraph)
{
    isGraph = false;
    // Passed as FormatNumber's third argument: 0 for annual costs, 1 for the percentage types.
    const int acc = table_.ValueType() == vtCOSTS ? 0 : 1;
    // The base-city line is cut to 71 characters and followed by a blank line.
    ts << (QStringLiteral("Base City: ") + table_.BaseCityName()).left(71) << QString();
    // Every field goes through fs with its width: 4 for the number, 35 for the name and 10 for
    // each value.
    ts << fs(QStringLiteral("#"), 4) + fs(QStringLiteral("Comparison Cities"), 35) + QStringLiteral("Base City Income Levels (")
              + table_.CurrencyName() + QLatin1Char(')');
    QString levels = fs(QStringLiteral(" "), 4) + fs(QStringLiteral(" "), 35);
    for (int i = 1; i <= TCityTable::Levels; ++i)
        levels += fs(FormatNumber(table_.Earn(i).v.toLongDouble(), 0, 0, true), 10);
    ts << levels + QStringLiteral("Average") << QString();
    const int last = table_.GetLastRow();
    // Every row up to the last filled one is written, blank rows included, with its number.
    for (int row = 1; row <= last; ++row) {
        QString line = fs(QString::number(row), 4) + fs(table_.AreaName(row).left(35), 35);
        for (int c = 1; c <= TCityTable::CellCount; ++c)
            line += fs(FormatNumber(table_.Cell(row, c).toLongDouble(), 0, acc, true), 10);
        ts << line;
    }
}

// ---------------------------------------------------------------------------

TPerDiemTableForm::TPerDiemTableForm(TMainWindowApi *mainForm, TReportContext &report, TEngineContext &engine,
                                     TCityTable &table, TCityTableFile &file, TScreenServices &services,
                                     QWidget *parent)
    : TCOLTableForm(mainForm, report, engine, table, file, services, true, parent)
{
}

TPerDiemTableForm::~TPerDiemTableForm() = default;

// The title and template passed in are ignored; per-diem reports always use the per-diem ones.
void TPerDiemTableForm::CreateReport(bool toGifFile, const QString &title, const QString &fn)
{
    Q_UNUSED(title);
    Q_UNUSED(fn);
    TCOLTableForm::CreateReport(toGifFile, QStringLiteral("Printing Per Diem Table"), QStringLiteral("pdiemtbl.prt"));
}

void TPerDiemTableForm::CopyToClipboardProc(const TClpBrdFunc &fs, QStringList &ts, bool &isGraph)
{
    isGraph = false;
    ts << QStringLiteral("Base City: ") + table_.BaseCityName() << QString();
    // The currency caption covers 30 characters, which is two 10-wide value columns plus a 10-wide
    // gap, before the shortfall caption.
    ts << fs(QStringLiteral("#"), 4) + fs(QStringLiteral("Comparison Cities"), 35)
              + fs(QStringLiteral("(") + table_.CurrencyName() + QLatin1Char(')'), 30) + QStringLiteral("KVO Shortfall Analysis");
    QString heads = fs(QStringLiteral(" "), 4) + fs(QStringLiteral(" "), 35);
    for (int k = 0; k < 2; ++k)
        heads += fs(QStringLiteral("Lodging"), 10) + fs(QStringLiteral("Food/Other"), 10) + fs(QStringLiteral("       "), 10);
    ts << heads << QString();
    auto value = [this](int row, int c) { return FormatNumber(table_.Cell(row, c).toLongDouble(), 0, 0, true); };
    const int last = table_.GetLastRow();
    // Each row gives cells 1 and 2 under the currency pair, a 10-wide gap, then cells 3 and 4
    // under the shortfall pair, following the grid's column pairs.
    for (int row = 1; row <= last; ++row)
        ts << fs(QString::number(row), 4) + fs(table_.AreaName(row).left(35), 35) + fs(value(row, 1), 10)
                  + fs(value(row, 2), 10) + fs(QString(), 10) + fs(value(row, 3), 10) + fs(value(row, 4), 10);
}
