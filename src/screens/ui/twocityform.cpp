/*
 * The Two City Comparison screen: a panel of number inputs above a tab control holding a cost
 * grid, the COL graph and two pies. Typed values and cell edits go into TTwoCityModel. The model's
 * calculated signal drives Redraw, which refills the inputs from the model under filling_,
 * refreshes the labels and rebuilds every chart. The grid view keeps its cursor, keys and mouse on
 * editable cells, while clicks on certain label rows open dialogs or toggles. Entering the pie
 * page is refused with a message whenever PieChartsBlocked holds for the model, and the previous
 * page is restored.
 */
#include "screens/ui/twocityform.h"

#include "areas/cities.h"
#include "areas/countries.h"
#include "areas/areadatabase.h"
#include "base/messages.h"
#include "base/textutil.h"
#include "engine/context.h"
#include "areas/counties.h"
#include "engine/userinputs.h"
#include "report/reportcontext.h"
#include "screens/twocity/twocitycharts.h"
#include "screens/twocity/twocityclipboard.h"
#include "screens/twocity/twocitygrid.h"
#include "screens/twocity/twocityreport.h"
#include "screens/ui/twocitycharts_ui.h"
#include "screens/ui/screenservices.h"
#include "base/ui/mainwindowapi.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPieSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QStyle>
#include <QTableView>

namespace {
const QColor kCream(255, 251, 240);
const QColor kPaleGreen(224, 255, 224);
const QColor kBlank(192, 192, 192);
constexpr int kInputsHeight = 112;

// A points value of 0 keeps the font's size.
QFont Bold(QFont f, int points = 0)
{
    f.setBold(true);
    if (points > 0)
        f.setPointSize(points);
    return f;
}

QLabel *MakeLabel(const QString &text, QWidget *parent, int x, int y, int w = 0, int h = 16)
{
    auto *l = new QLabel(text, parent);
    // A width of 0 means the label's own size hint.
    if (w == 0)
        w = l->sizeHint().width();
    l->setGeometry(x, y, w, h);
    return l;
}
} // namespace

// ---------------------------------------------------------------------------

TNumberField::TNumberField(int tag, int digits, bool thousands, QWidget *parent)
    : QLineEdit(parent), tag_(tag), thousands_(thousands)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The length allows the separators: 12 digits with thousands gives 16 characters.
    setMaxLength(digits + (thousands ? digits / 3 : 0));
    // Digits and separators only; the value is read without the separators.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), this));
}

long double TNumberField::value() const
{
    QString digits = text();
    digits.remove(QLatin1Char(','));
    // Empty or unparsable text reads as 0. The value is parsed as a double, so it carries a
    // double's precision.
    return digits.toDouble();
}

void TNumberField::setValue(long double v)
{
    setText(FormatNumber(v, 0, 0, thousands_));
    // Program-set text is marked unmodified, so InpFieldExit does not enter it back into the
    // model.
    setModified(false);
}

void TNumberField::setUserSet(bool on)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, on ? Qt::red : Qt::black);
    // Red marks a value the user set, black a default.
    setPalette(p);
}

void TClickLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    // Emitted on the press, after the base handling.
    emit pressed();
}

// ---------------------------------------------------------------------------

void TTwoCityGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using G = TTwoCityGridModel;
    const int kind = index.data(G::KindRole).toInt();
    const QRect r = option.rect;
    painter->save();
    QColor back = Qt::white;
    // Background by cell kind: cream for labels and totals, grey for blanks, blue for separators,
    // pale green for included labels, white otherwise.
    switch (kind) {
    case G::KindLabel:
    case G::KindTotal: back = kCream; break;
    case G::KindBlank: back = kBlank; break;
    case G::KindSeparator: back = Qt::blue; break;
    case G::KindIncludedLabel: back = kPaleGreen; break;
    default: break;
    }
    painter->fillRect(r, back);
    // A separator is a solid blue bar with no cell lines.
    if (kind != G::KindSeparator) {
        painter->setPen(QColor(210, 210, 210));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
    }
    // The selection tint appears only on editable cells.
    const bool selected = (option.state & QStyle::State_Selected) && (index.flags() & Qt::ItemIsEditable);
    if (selected)
        painter->fillRect(r.adjusted(1, 1, -1, -1), QColor(0, 0, 128, 40));

    const QString text = index.data(Qt::DisplayRole).toString();
    const QString note = index.data(G::NoteRole).toString();
    QFont f = option.font;
    if (kind == G::KindLabel || kind == G::KindIncludedLabel) {
        f = Bold(QFont(QStringLiteral("Liberation Sans"), 9));
        painter->setFont(f);
        painter->setPen(Qt::black);
        QRect textRect = r.adjusted(4, 0, -2, 0);
        if (!note.isEmpty()) {
            QFont small(QStringLiteral("Liberation Sans"), 7);
            const QFontMetrics sm(small);
            const bool above = index.data(G::NoteAboveRole).toBool();
            // A 24-pixel row holds both lines only when the note starts at
            // its very top and the label sits on its bottom.
            QRect noteRect = above ? QRect(r.left() + 4, r.top() - 1, r.width() - 6, sm.height())
                                   : QRect(r.left() + 4, r.bottom() - sm.height(), r.width() - 6, sm.height());
            painter->setFont(small);
            painter->setPen(Qt::blue);
            painter->drawText(noteRect, Qt::AlignLeft | Qt::AlignVCenter, sm.elidedText(note, Qt::ElideRight, noteRect.width()));
            // The label's rectangle gives up the note's height less 2 pixels of overlap, on the
            // side where the note sits.
            textRect = above ? r.adjusted(4, sm.height() - 2, -2, 0) : r.adjusted(4, 0, -2, -sm.height() + 2);
            painter->setFont(f);
            painter->setPen(Qt::black);
        }
        const Qt::Alignment v = !note.isEmpty() && index.data(G::NoteAboveRole).toBool() ? Qt::AlignBottom : Qt::AlignVCenter;
        painter->drawText(textRect, Qt::AlignLeft | v, text);
    } else if (kind == G::KindBlank && !note.isEmpty()) {
        QFont small(QStringLiteral("Liberation Sans"), 7);
        painter->setFont(small);
        painter->setPen(Qt::black);
        painter->drawText(r.adjusted(3, 0, -3, 0), Qt::AlignCenter, note);
    } else if (kind == G::KindIncluded) {
        painter->setFont(f);
        painter->setPen(Qt::black);
        painter->drawText(r.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, r.width() - 6));
    } else if (kind == G::KindValue || kind == G::KindTotal) {
        painter->setFont(f);
        painter->setPen(index.data(G::UserSetRole).toBool() ? Qt::red : Qt::black);
        // The last column keeps 15 pixels of right padding, the others 45.
        const int right = index.column() == 3 ? 15 : 45;
        QRect textRect = r.adjusted(2, 0, -right, 0);
        // Cut from the end until it fits.
        QString shown = text;
        const QFontMetrics fm(f);
        // At worst the text is cut down to nothing.
        while (!shown.isEmpty() && fm.horizontalAdvance(shown) > textRect.width())
            shown.chop(1);
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, shown);
    }
    painter->restore();
}

QWidget *TTwoCityGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // 16 characters, the same as a 12-digit amount with its separators in TNumberField.
        edit->setMaxLength(16);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Amounts only, as in the input fields (a sign allowed).
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9,]*")), edit));
    }
    return w;
}

// ---------------------------------------------------------------------------

bool TTwoCityGridView::IsEditable(const QModelIndex &index) const
{
    return index.isValid() && (index.flags() & Qt::ItemIsEditable);
}

QModelIndex TTwoCityGridView::Step(const QModelIndex &from, int dRow, int dCol) const
{
    // An invalid start is returned unchanged.
    if (!from.isValid())
        return from;
    int row = from.row() + dRow, col = from.column() + dCol;
    // Walks one cell at a time in the given direction, skipping non-editable cells. With no
    // editable cell before the edge, the cursor stays where it was.
    while (row >= 0 && row < model()->rowCount() && col >= 0 && col < model()->columnCount()) {
        const QModelIndex i = model()->index(row, col);
        if (IsEditable(i))
            return i;
        row += dRow;
        col += dCol;
    }
    return from;
}

QModelIndex TTwoCityGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    switch (action) {
    case MoveUp: return Step(current, -1, 0);
    case MoveDown: return Step(current, 1, 0);
    case MoveLeft: return Step(current, 0, -1);
    case MoveRight: return Step(current, 0, 1);
    case MoveNext:
    case MovePrevious: {
        // Tab walks the cost cells in reading order.
        if (!current.isValid())
            return current;
        const int cols = model()->columnCount();
        const int step = action == MoveNext ? 1 : -1;
        // Cells are numbered row * cols + column. Example: with 4 columns, row 2 column 3 is 11,
        // and the next is 12, which is row 3 column 0.
        for (int at = current.row() * cols + current.column() + step; at >= 0 && at < model()->rowCount() * cols; at += step)
            if (const QModelIndex i = model()->index(at / cols, at % cols); IsEditable(i))
                return i;
        return current;
    }
    default: {
        // Any other movement is taken from the base class, but only when it lands on an editable
        // cell.
        const QModelIndex next = QTableView::moveCursor(action, modifiers);
        return IsEditable(next) ? next : current;
    }
    }
}

void TTwoCityGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        // A Tab or Backtab out of an editor closes it without the hint, so the view opens no next
        // cell's editor; focus then leaves the grid, matching the disabled tab navigation.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void TTwoCityGridView::DiscardEdit()
{
    if (state() != EditingState)
        return;
    // Closing with NoHint does not commit, so the editor's text is dropped.
    if (QWidget *editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TTwoCityGridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    // Remembers a press on the cell that is already current, so the release can open its editor
    // with a single click.
    pressedOnCurrent_ = at.isValid() && at == currentIndex() && state() != EditingState;
    pressedOther_ = QPersistentModelIndex();
    if (at.isValid() && !IsEditable(at)) {
        // Leaves an open editor (committing it) without moving the cursor.
        setFocus(Qt::MouseFocusReason);
        // The base class never sees this press; the release reports it as a click.
        pressedOther_ = at;
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TTwoCityGridView::mouseMoveEvent(QMouseEvent *event)
{
    // A drag never takes the cursor onto labels or computed cells.
    if (event->buttons() != Qt::NoButton && (pressedOther_.isValid() || !IsEditable(indexAt(event->position().toPoint()))))
        return;
    QTableView::mouseMoveEvent(event);
}

void TTwoCityGridView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (pressedOther_.isValid()) {
        // A click counts only when released on the same cell with the left button, and it is
        // emitted here because the base class never saw the press.
        const bool click = at == pressedOther_ && event->button() == Qt::LeftButton;
        pressedOther_ = QPersistentModelIndex();
        event->accept();
        if (click)
            emit clicked(at);
        return;
    }
    QTableView::mouseReleaseEvent(event);
    // A second click on the current editable cell opens its editor.
    if (pressedOnCurrent_ && event->button() == Qt::LeftButton && at == currentIndex() && IsEditable(at)
        && state() != EditingState)
        edit(at);
    pressedOnCurrent_ = false;
}

void TTwoCityGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of the pair already acted on a label.
    if (!IsEditable(indexAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------------------

TTwoCityForm::TTwoCityForm(TMainWindowApi *mainForm, TReportContext &report, TTwoCityCycle &cycle,
                           TScreenServices &services, QWidget *parent)
    : TBaseForm(mainForm, report, parent), engine_(cycle.Context()), services_(services), model_(cycle, services.TwoCityShared())
{
    setObjectName(QStringLiteral("TwoCityForm"));
    helpFileId = 10015;
    // Made before BuildTable, which gives it to the grid.
    gridModel_ = new TTwoCityGridModel(model_, this);
    BuildInputs();
    PageControl1 = new QTabWidget(ClientPanel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    BuildTable();
    BuildGraph();
    BuildPies();
    BuildMenus();
    PageControl1->setCurrentWidget(TableSheet);
    LastTabSheet = TableSheet;
    connect(PageControl1, &QTabWidget::currentChanged, this, &TTwoCityForm::PageControl1Change);
    connect(&model_, &TTwoCityModel::calculated, this, &TTwoCityForm::Redraw);
    connect(&model_, &TTwoCityModel::areaChanged, this, &TTwoCityForm::RefreshAreaLabels);
    // The activity sink is set only when both the services' activity and the main window exist.
    if (services_.Activity() && mainForm)
        model_.SetActivitySink(services_.Activity(), mainForm->ScreenName());
    resize(633, 553);
    // Called after the connects, so any signal it sends reaches Redraw and RefreshAreaLabels.
    model_.Create();
    // A programmatic index change does not emit activated, so OwnRentChanged is not called here.
    OwnRentField->setCurrentIndex(model_.Own() ? 1 : 0);
}

TTwoCityForm::~TTwoCityForm()
{
    // Freeing the screen takes the focus from a half-typed field or an open
    // cell editor; their focus-out would commit into the model and call back
    // into this screen while both are being torn down. So nothing reports to
    // the screen from here on: what was typed and not yet left is dropped,
    // as it is when any window closes.
    if (Grid) {
        if (QAbstractItemDelegate *delegate = Grid->itemDelegate())
            delegate->disconnect(Grid);
        Grid->viewport()->removeEventFilter(this);
    }
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
    for (TNumberField *field : std::as_const(numberFields_))
        field->removeEventFilter(this);
    if (OwnRentField)
        OwnRentField->removeEventFilter(this);
    // The grid's model reads model_, which dies before the children do.
    if (Grid) {
        if (auto *view = qobject_cast<TTwoCityGridView *>(Grid))
            view->DiscardEdit();
        Grid->setModel(nullptr);
    }
    // Deleted here although parented to the form, so it never outlives model_.
    delete gridModel_;
    gridModel_ = nullptr;
}

void TTwoCityForm::BuildInputs()
{
    InputPanel = new QWidget(ClientPanel);
    InputPanel->setObjectName(QStringLiteral("InputPanel"));
    InputPanel->setGeometry(0, 0, 633, kInputsHeight);

    auto group = [&](const QString &title, int x, int w) {
        auto *g = new QGroupBox(title, InputPanel);
        g->setFont(Bold(font()));
        g->setGeometry(x, 4, w, kInputsHeight - 8);
        return g;
    };
    auto field = [&](QGroupBox *g, const QString &label, int y, QWidget *w, int width) {
        auto *l = MakeLabel(label, g, 8, y + 3, 90);
        l->setFont(font());
        w->setParent(g);
        w->setFont(font());
        w->setGeometry(100, y, width, 21);
    };
    // Each number field commits through InpFieldExit on editingFinished, opens the default-value
    // menu on right click (popupField_ remembers which field), and is filtered for its FocusIn.
    auto number = [&](const char *name, int tag, int digits, bool thousands) {
        auto *f = new TNumberField(tag, digits, thousands);
        f->setObjectName(QLatin1String(name));
        f->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(f, &QLineEdit::editingFinished, this, [this, f] { InpFieldExit(f); });
        connect(f, &QWidget::customContextMenuRequested, this, [this, f](const QPoint &p) {
            popupField_ = f;
            DefValPopup->popup(f->mapToGlobal(p));
        });
        f->installEventFilter(this);
        numberFields_ << f;
        return f;
    };

    QGroupBox *prepared = group(QStringLiteral("Prepared For"), 4, 210);
    NameField = new QLineEdit;
    NameField->setObjectName(QStringLiteral("NameField"));
    NameField->setMaxLength(25);
    // The name goes into the model only when editing finishes.
    connect(NameField, &QLineEdit::editingFinished, this, [this] { model_.SetName(NameField->text()); });
    field(prepared, QStringLiteral("Name:"), 22, NameField, 100);
    // Tag -1 is the earnings case in InpFieldExit.
    EarningsField = number("EarningsField", -1, 12, true);
    field(prepared, QStringLiteral("Annual Earnings:"), 50, EarningsField, 100);

    QGroupBox *housing = group(QStringLiteral("Housing"), 218, 200);
    OwnRentField = new QComboBox;
    OwnRentField->setObjectName(QStringLiteral("OwnRentField"));
    OwnRentField->addItems({QStringLiteral("Rent"), QStringLiteral("Own")});
    OwnRentField->setProperty("tag", 1);
    OwnRentField->installEventFilter(this);
    // activated fires only on the user's choice, not on setCurrentIndex.
    connect(OwnRentField, &QComboBox::activated, this, &TTwoCityForm::OwnRentChanged);
    field(housing, QStringLiteral("Own or Rent:"), 20, OwnRentField, 88);
    AreaField = number("AreaField", InpSqFt, 5, true);
    field(housing, QStringLiteral("Square Feet:"), 46, AreaField, 88);
    FamSizeField = number("FamSizeField", InpFamSize, 1, false);
    field(housing, QStringLiteral("Family Size:"), 72, FamSizeField, 88);

    QGroupBox *autos = group(QStringLiteral("Automobile(s)"), 422, 207);
    AutoOwnedField = number("AutoOwnedField", InpAutos, 2, false);
    field(autos, QStringLiteral("Number Owned:"), 20, AutoOwnedField, 95);
    AutoValueField = number("AutoValueField", InpAutoVal, 12, true);
    field(autos, QStringLiteral("Total Value:"), 46, AutoValueField, 95);
    AutoMiField = number("AutoMiField", InpAutoMpy, 6, true);
    field(autos, QStringLiteral("Miles/Year:"), 72, AutoMiField, 95);

    DefValPopup = new QMenu(this);
    DefValPopup->setObjectName(QStringLiteral("DefValPopup"));
    DefValPopup->addAction(QStringLiteral("Default Field"), this, [this] {
        // Only the field whose menu was opened is reset.
        if (popupField_)
            model_.SetFieldToDefault(popupField_->tag(), false);
    });
    DefValPopup->addAction(QStringLiteral("Default All Fields"), this, &TTwoCityForm::DefaultAllFields);
}

void TTwoCityForm::BuildTable()
{
    TableSheet = new QWidget;
    TableSheet->setObjectName(QStringLiteral("TableSheet"));
    PageControl1->addTab(TableSheet, QStringLiteral("Table"));
    auto *title = MakeLabel(QStringLiteral("Two City Cost Comparison"), TableSheet, 6, 4, 300, 20);
    title->setFont(Bold(font(), 11));
    DataDateLabel = MakeLabel(QString(), TableSheet, 430, 6, 180, 16);
    DataDateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DataDateLabel->setText(QStringLiteral("Data as of: ")
                           + QLocale(QLocale::English).toString(context().DataDate(), QStringLiteral("MMM dd, yyyy")));

    const QFont bold = Bold(font());
    auto head = [&](const QString &text, int x, int w) {
        auto *l = MakeLabel(text, TableSheet, x, 28, w);
        l->setFont(bold);
    };
    auto click = [&](const char *name, int x, int y, int w) {
        auto *l = new TClickLabel(TableSheet);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, 16);
        l->setCursor(Qt::PointingHandCursor);
        l->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
        return l;
    };
    // The x positions follow the grid's column widths (151, 176, 176), so the headings sit over
    // their columns.
    const int x1 = 6 + 151, x2 = x1 + 176, x3 = x2 + 176;
    head(QStringLiteral("Base City:"), x1, 170);
    head(QStringLiteral("Destination City:"), x2, 170);
    head(QStringLiteral("Differentials"), x3, 93);
    BaseLabel = click("BaseLabel", x1, 44, 172);
    DestLabel = click("DestLabel", x2, 44, 172);
    BaseCurLabel = click("BaseCurLabel", x1, 60, 172);
    DestCurLabel = click("DestCurLabel", x2, 60, 172);
    DiffCurLabel = MakeLabel(QString(), TableSheet, x3, 60, 93);
    DiffCurLabel->setObjectName(QStringLiteral("DiffCurLabel"));
    connect(BaseLabel, &TClickLabel::pressed, this, [this] { GetNewCity(0); });
    connect(DestLabel, &TClickLabel::pressed, this, [this] { GetNewCity(1); });
    connect(BaseCurLabel, &TClickLabel::pressed, this, [this] { CurrencyLabelPressed(0); });
    connect(DestCurLabel, &TClickLabel::pressed, this, [this] { CurrencyLabelPressed(1); });

    Grid = new TTwoCityGridView(TableSheet);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(gridModel_);
    Grid->setItemDelegate(new TTwoCityGridDelegate(Grid));
    // Tab leaves the grid; the arrow keys move between its cells.
    Grid->setTabKeyNavigation(false);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setMinimumSectionSize(1);
    Grid->setShowGrid(false);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // With AnyKeyPressed, typing on a current cell starts editing it.
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    Grid->viewport()->setMouseTracking(true);
    Grid->viewport()->installEventFilter(this);
    const int widths[] = {151, 176, 176, 93};
    for (int c = 0; c < 4; ++c)
        Grid->setColumnWidth(c, widths[c]);
    // A model reset drops the row heights and the current cell, so both are applied again after
    // each reset and once now.
    auto heights = [this] {
        for (int r = 0; r < gridModel_->rowCount(); ++r)
            Grid->setRowHeight(r, TTwoCityGridModel::RowHeight(r));
        Grid->setCurrentIndex(gridModel_->index(curRow, curCol));
    };
    connect(gridModel_, &QAbstractItemModel::modelReset, this, heights);
    heights();
    // Column 0 clicks include those TTwoCityGridView emits for non-editable cells it handled
    // itself.
    connect(Grid, &QTableView::clicked, this, [this](const QModelIndex &i) {
        if (i.column() == 0)
            GridLabelClicked(i.row());
    });
    // The cell the keys or the mouse reached stays current across recalculations.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        // Only editable cells are remembered, so labels never become the restored cell.
        if (TTwoCityModel::IsEditableCell(i.row(), i.column()))
            curRow = i.row(), curCol = i.column();
    });
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const QModelIndex i = Grid->indexAt(p);
        // The cell menu opens only over editable cells and makes that cell current first.
        if (!i.isValid() || !TTwoCityModel::IsEditableCell(i.row(), i.column()))
            return;
        curRow = i.row(), curCol = i.column();
        Grid->setCurrentIndex(i);
        GridPopup->popup(Grid->viewport()->mapToGlobal(p));
    });
}

void TTwoCityForm::BuildGraph()
{
    GraphSheet = new QWidget;
    GraphSheet->setObjectName(QStringLiteral("GraphSheet"));
    PageControl1->addTab(GraphSheet, QStringLiteral("COL Graph"));
    Chart1 = new TColGraphView(GraphSheet);
    Chart1->setGeometry(4, 4, 585, 325);
    // The tag goes straight to GetNewCity as the city tag.
    connect(Chart1, &TColGraphView::legendClicked, this, [this](int tag) { GetNewCity(tag); });

    GraphType = new QButtonGroup(this);
    auto *box = new QGroupBox(QStringLiteral("Graph Type"), GraphSheet);
    box->setObjectName(QStringLiteral("GraphTypeBox"));
    box->setGeometry(4, 332, 200, 36);
    auto *line = new QRadioButton(QStringLiteral("Line Graph"), box);
    auto *bar = new QRadioButton(QStringLiteral("Bar Graph"), box);
    line->setGeometry(8, 15, 90, 18);
    bar->setGeometry(100, 15, 90, 18);
    line->setChecked(true);
    GraphType->addButton(line, 0);
    GraphType->addButton(bar, 1);
    // Button id 1 is the bar graph.
    connect(GraphType, &QButtonGroup::idClicked, this, [this](int id) { Chart1->SetBarGraph(id == 1); });

    auto button = [&](const QString &text, int x, auto slot) {
        auto *b = new QPushButton(text, GraphSheet);
        b->setGeometry(x, 340, 110, 24);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    button(QStringLiteral("Print"), 236, [this] { PrintScreen(); });
    button(QStringLiteral("Copy To Clipboard"), 352, [this] { CopyChartToClipboard(); });
    button(QStringLiteral("&Help"), 468, [this] { ShowHelp(10210); });
}

void TTwoCityForm::BuildPies()
{
    PieSheet = new QWidget;
    PieSheet->setObjectName(QStringLiteral("PieSheet"));
    PageControl1->addTab(PieSheet, QStringLiteral("Pie Charts"));
    PiePanel = new QWidget(PieSheet);
    PiePanel->setObjectName(QStringLiteral("PiePanel"));
    BaseChart = new TPieChartView(PiePanel);
    BaseChart->setObjectName(QStringLiteral("BaseChart"));
    DestChart = new TPieChartView(PiePanel);
    DestChart->setObjectName(QStringLiteral("DestChart"));
    // After an area is chosen, the pies are checked again, with the table as the fallback page.
    connect(BaseChart, &TPieChartView::titleClicked, this, [this] { GetNewCity(0); CheckNegativeMisc(TableSheet); });
    connect(DestChart, &TPieChartView::titleClicked, this, [this] { GetNewCity(1); CheckNegativeMisc(TableSheet); });
    for (TPieChartView *v : {BaseChart, DestChart})
        connect(v, &TPieChartView::released, this, [this] { CheckNegativeMisc(TableSheet); });

    auto button = [&](const QString &text, int y, auto slot) {
        auto *b = new QPushButton(text, PieSheet);
        b->setGeometry(0, y, 100, 24);
        // The pieButton property marks the widgets LayoutPies keeps at the sheet's right edge.
        b->setProperty("pieButton", true);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    EnlargeButton = button(QStringLiteral("Enlarge Charts"), 10, [this] { SetEnlarged(!enlarged_); });
    EnlargeButton->setObjectName(QStringLiteral("EnlargeButton"));
    button(QStringLiteral("&Print"), 40, [this] { PrintScreen(); });
    button(QStringLiteral("Copy To Clipboard"), 70, [this] { CopyChartToClipboard(); });
    button(QStringLiteral("&Help"), 100, [this] { ShowHelp(10380); });
    auto *box = new QGroupBox(QStringLiteral("Values Type"), PieSheet);
    box->setObjectName(QStringLiteral("ValuesTypeBox"));
    box->setProperty("pieButton", true);
    box->setGeometry(0, 134, 100, 60);
    ValuesType = new QButtonGroup(this);
    auto *pct = new QRadioButton(QStringLiteral("Percents"), box);
    auto *money = new QRadioButton(QStringLiteral("Monetary"), box);
    pct->setGeometry(8, 16, 88, 18);
    money->setGeometry(8, 36, 88, 18);
    pct->setChecked(true);
    ValuesType->addButton(pct, 0);
    ValuesType->addButton(money, 1);
    // A change between percents and monetary rebuilds every chart.
    connect(ValuesType, &QButtonGroup::idClicked, this, [this] { RebuildCharts(); });
}

void TTwoCityForm::BuildMenus()
{
    EditMenu = new QMenu(QStringLiteral("&Edit"), this);
    QMenu *currency = EditMenu->addMenu(QStringLiteral("Cu&rrency"));
    const QStringList items = {QStringLiteral("&All Columns"), QStringLiteral("&First And Third Columns"),
                               QStringLiteral("&Second Column Only")};
    // Parallel to items: entry i of each belongs together.
    const TTwoCityModel::TCurrencyChange kinds[] = {TTwoCityModel::CurrencyAll, TTwoCityModel::CurrencyBaseAndDiff,
                                                    TTwoCityModel::CurrencyDestOnly};
    for (int i = 0; i < 3; ++i)
        currency->addAction(items.at(i), this, [this, k = kinds[i]] { ChangeCurrency(k); });
    currency->addAction(QStringLiteral("Restore Default Currency"), this, &TTwoCityForm::RestoreDefaultCurrency);
    EditMenu->addAction(QStringLiteral("U.&S. Dollar Exchange Rate"), this, &TTwoCityForm::UsDollarExchangeRate);
    HousingMenuItem = EditMenu->addAction(QStringLiteral("&Housing Assumptions"), this, &TTwoCityForm::HousingAssumptions);
    EditMenu->addAction(QStringLiteral("Default &Current Field"), this, &TTwoCityForm::DefaultCurrentField);
    EditMenu->addAction(QStringLiteral("Default &All Fields"), this, &TTwoCityForm::DefaultAllFields);
    AdjMiscMenuItem = EditMenu->addAction(QStringLiteral("&Total Cost = Earnings"), this, &TTwoCityForm::ToggleTotalCost);
    AdjMiscMenuItem->setCheckable(true);
    // Starts checked; Redraw sets it from the model.
    AdjMiscMenuItem->setChecked(true);
    FileMenu = new QMenu(QStringLiteral("&File"), this);
    FileMenu->addAction(QStringLiteral("Print Pre&view"), this, &TTwoCityForm::PrintPreview);
    // The menus join the main menu bar only when a main window exists and has those top menus.
    if (mainForm()) {
        if (QMenu *edit = mainForm()->topMenu(QStringLiteral("&Edit")))
            mainForm()->InsInMainMenu(EditMenu, edit, 4);
        if (QMenu *file = mainForm()->topMenu(QStringLiteral("&File")))
            mainForm()->InsInMainMenu(FileMenu, file, 1);
    }

    CurrencyPopup = new QMenu(this);
    CurrencyPopup->setObjectName(QStringLiteral("CurrencyPopup"));
    CurrencyPopup->addAction(QStringLiteral("Change Currency In All Columns"), this,
                             [this] { ChangeCurrency(TTwoCityModel::CurrencyAll); });
    CurrencyPopup->addAction(QStringLiteral("Change Currency for Base City and Differentials Only"), this,
                             [this] { ChangeCurrency(TTwoCityModel::CurrencyBaseAndDiff); });
    CurrencyPopup->addAction(QStringLiteral("Change Currency for Destination City Only"), this,
                             [this] { ChangeCurrency(TTwoCityModel::CurrencyDestOnly); });
    ModifyRateItem = CurrencyPopup->addAction(QStringLiteral("Modify Exchange Rate"), this, &TTwoCityForm::ModifyExchangeRate);
    CurrencyPopup->addAction(QStringLiteral("Restore Currency Default"), this, &TTwoCityForm::RestoreDefaultCurrency);

    GridPopup = new QMenu(this);
    GridPopup->setObjectName(QStringLiteral("GridPopup"));
    GridPopup->addAction(QStringLiteral("Default Field"), this, [this] { model_.DefaultCell(curRow, curCol); });
    GridPopup->addAction(QStringLiteral("Default All Fields"), this, &TTwoCityForm::DefaultAllFields);
    GridPopup->addAction(QStringLiteral("Housing Assumptions"), this, &TTwoCityForm::HousingAssumptions);
    // The topic follows the row of the cell the menu was opened on.
    GridPopup->addAction(QStringLiteral("Help"), this, [this] { ShowHelp(HelpTopicForRow(curRow)); });
}

// ---------------------------------------------------------------------------

void TTwoCityForm::StoreUsrInpInForm()
{
    // filling_ makes InpFieldExit and OwnRentChanged ignore everything this refill changes.
    filling_ = true;
    const TTwoCityCycle::TForm &f = model_.Form();
    NameField->setText(model_.Name());
    EarningsField->setValue(f.earnings);
    AreaField->setValue(f.sqft);
    FamSizeField->setValue(f.famSize);
    AutoOwnedField->setValue(f.autos);
    AutoMiField->setValue(f.miles);
    AutoValueField->setValue(f.autoValue);
    OwnRentField->setCurrentIndex(f.own ? 1 : 0);
    for (TNumberField *n : numberFields_)
        n->setUserSet(model_.IsInputUserSet(n->tag()));
    QPalette p = OwnRentField->palette();
    // The combo box shows red for a user-set choice like the number fields, in both its button and
    // its list text.
    p.setColor(QPalette::ButtonText, model_.IsInputUserSet(InpOwn) ? Qt::red : Qt::black);
    p.setColor(QPalette::Text, model_.IsInputUserSet(InpOwn) ? Qt::red : Qt::black);
    OwnRentField->setPalette(p);
    filling_ = false;
}

void TTwoCityForm::RefreshAreaLabels()
{
    const QFontMetrics fm(BaseLabel->font());
    // CityName gets each label's width and this measure, so it can shorten the name to fit; the
    // tooltip keeps the full area name.
    const auto width = [&fm](const QString &s) { return fm.horizontalAdvance(s); };
    BaseLabel->setText(engine_.db.CityName(model_.BaseCity(), false, BaseLabel->width(), width));
    DestLabel->setText(engine_.db.CityName(model_.DestCity(), false, DestLabel->width(), width));
    BaseLabel->setToolTip(model_.AreaName(0));
    DestLabel->setToolTip(model_.AreaName(1));
}

void TTwoCityForm::Redraw()
{
    StoreUsrInpInForm();
    BaseCurLabel->setText(model_.CurrencyStr(0, false, true));
    DestCurLabel->setText(model_.CurrencyStr(1, false, true));
    const QString diff = model_.DiffCurrencyText();
    const QFontMetrics fm(DiffCurLabel->font());
    // Cut with an ellipsis only when the text is wider than the label.
    DiffCurLabel->setText(fm.horizontalAdvance(diff) <= DiffCurLabel->width()
                              ? diff
                              : fm.elidedText(diff, Qt::ElideRight, DiffCurLabel->width()));
    AdjMiscMenuItem->setChecked(model_.TotalCostEqualsEarnings());
    RefreshAreaLabels();
    RebuildCharts();
}

void TTwoCityForm::RebuildCharts()
{
    Chart1->Rebuild(model_);
    const bool monetary = ValuesType->checkedId() == 1;
    // Pie 1 is the base area, pie 2 the destination.
    BaseChart->Rebuild(BuildPie(model_, 1), monetary);
    DestChart->Rebuild(BuildPie(model_, 2), monetary);
}

void TTwoCityForm::InpFieldExit(TNumberField *field)
{
    // editingFinished also fires when focus leaves an unchanged field, which must not enter its
    // value again.
    if (filling_ || !field->isModified())
        return;
    const long double v = field->value();
    bool ok = true;
    switch (field->tag()) {
    case -1: ok = model_.EnterEarnings(v); break;
    // The count fields take the value truncated to an int: 1500.7 enters 1500.
    case InpSqFt: ok = model_.EnterSqFt(int(v)); break;
    case InpFamSize: ok = model_.EnterFamSize(int(v)); break;
    case InpAutos: ok = model_.EnterAutos(int(v)); break;
    case InpAutoMpy: ok = model_.EnterMiles(int(v)); break;
    case InpAutoVal:
        ok = model_.EnterAutoValue(v);
        // A non-zero auto value that the model stored as zero is treated as refused.
        if (ok && v != 0 && model_.Form().autoValue == 0)
            ok = false;
        break;
    default: break;
    }
    if (!ok) {
        // A refused value is replaced by the model's value, and the field is focused and selected
        // for retyping.
        StoreUsrInpInForm();
        field->setFocus();
        field->selectAll();
        return;
    }
    field->setModified(false);
    // On the pie page a new value may block the pies, with the table as the fallback page.
    if (PageControl1->currentWidget() == PieSheet)
        CheckNegativeMisc(TableSheet);
}

void TTwoCityForm::OwnRentChanged(int index)
{
    // A choice equal to the model's current one enters nothing.
    if (filling_ || (index == 1) == model_.Own())
        return;
    model_.EnterOwn(index == 1);
}

// ---------------------------------------------------------------------------

void TTwoCityForm::GetNewCity(int cityTag)
{
    TCityDataRecord chosen;
    // A dialog that is cancelled or returns an empty record changes nothing.
    if (services_.ChooseArea(this, cityTag, chosen) && !chosen.isEmpty())
        model_.AreaChosen(cityTag, chosen);
}

void TTwoCityForm::GetUsrDefAve()
{
    // The program reloads the screen's areas once the editor closes.
    services_.EditUserDefAverages(this);
}

void TTwoCityForm::ReloadUserDefAreas()
{
    model_.ReloadUserDefinedAreas();
}

void TTwoCityForm::ShowCounties()
{
    const TTwoCityCycle &cycle = model_.Cycle();
    ShowInformation(context().Messages(),
                    CountyMessage(cycle.Base(), cycle.Dest(), engine_.db.Counties(), engine_.db.Countries()));
}

void TTwoCityForm::GetTaxResidency()
{
    const int country = services_.ChooseCountry(this, false);
    // A non-positive result means no country was chosen.
    if (country > 0)
        model_.SetTaxResidency(country);
}

void TTwoCityForm::Update()
{
    model_.CalculateCOL(0);
}

void TTwoCityForm::MenuClick(QMenu *menu)
{
    Q_UNUSED(menu);
    // Housing assumptions apply only to owners, the same rule HousingAssumptions keeps.
    HousingMenuItem->setEnabled(model_.Own());
}

bool TTwoCityForm::FormKeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget *focus = QApplication::focusWidget();
    // Inside the grid, Enter is left to the cell editor; anywhere else it moves focus on like Tab
    // and is reported as handled.
    if (focus && focus != Grid && Grid->isAncestorOf(focus))
        return false;   // the cell editor commits on Enter
    focusNextChild();
    return true;
}

void TTwoCityForm::ChangeCurrency(int item)
{
    const int country = services_.ChooseCountry(this, true);
    if (country <= 0)
        return;
    // The int is one of the TCurrencyChange values the menus pass.
    model_.ChangeCurrency(TTwoCityModel::TCurrencyChange(item), country);
}

void TTwoCityForm::ModifyExchangeRate()
{
    // fExchangeRate holds the country whose rate the dialog edits; an accepted dialog
    // recalculates.
    if (services_.ExchangeRateDialog(this, engine_, fExchangeRate))
        model_.CalculateCOL(0);
}

void TTwoCityForm::UsDollarExchangeRate()
{
    const int country = services_.ChooseCountry(this, false);
    if (country <= 0)
        return;
    // The chosen country becomes the one whose rate the dialog edits.
    fExchangeRate = country;
    ModifyExchangeRate();
}

void TTwoCityForm::RestoreDefaultCurrency()
{
    model_.RestoreDefaultCurrency();
}

void TTwoCityForm::CurrencyLabelPressed(int col)
{
    fExchangeRate = model_.ExchangeRateCountry(col);
    // Modify Exchange Rate is disabled when the column's country is the US.
    ModifyRateItem->setEnabled(fExchangeRate != UsCountryIdx);
    QWidget *label = col == 0 ? BaseCurLabel : DestCurLabel;
    // The menu opens above and to the left of the pressed label.
    CurrencyPopup->popup(label->mapToGlobal(QPoint(-35, -25)));
}

void TTwoCityForm::HousingAssumptions()
{
    if (!model_.Own())
        return;
    if (services_.HousingDialog(this, model_.Cycle()))
        model_.CalculateCOL(0);
}

void TTwoCityForm::DefaultCurrentField()
{
    QWidget *focus = QApplication::focusWidget();
    // The default applies, in order, to a focused number field, the own/rent box, the grid's
    // current cell, and otherwise the last remembered cell.
    if (auto *n = qobject_cast<TNumberField *>(focus); n && numberFields_.contains(n)) {
        model_.SetFieldToDefault(n->tag(), false);
        return;
    }
    if (focus == OwnRentField) {
        model_.SetFieldToDefault(InpOwn, false);
        return;
    }
    if (focus == Grid && Grid->currentIndex().isValid()) {
        curRow = Grid->currentIndex().row();
        curCol = Grid->currentIndex().column();
    }
    model_.DefaultCell(curRow, curCol);
}

void TTwoCityForm::DefaultAllFields()
{
    model_.DefaultAllFields();
}

void TTwoCityForm::ToggleTotalCost()
{
    model_.SetTotalCostEqualsEarnings(!model_.TotalCostEqualsEarnings());
}

void TTwoCityForm::GridLabelClicked(int row)
{
    // Rows 4, 6 and 3 (3 only when owning) are the label rows that act on a click, the same rows
    // eventFilter shows a hand over.
    if (row == 4)
        GetTaxResidency();
    else if (row == 6)
        ToggleTotalCost();
    else if (row == 3 && model_.Own())
        HousingAssumptions();
}

int TTwoCityForm::HelpTopicForRow(int row) const
{
    switch (row) {
    case 1: return 10220;
    case 2: return 10435;
    case 3: return 10280;
    case 4: return 10395;
    case 5: return 10295;
    case 6: return 10335;
    case 7: return 10430;
    case 9: return 10205;
    case 10: return 10355;
    // Any other row gets the general topic.
    default: return 10020;
    }
}

void TTwoCityForm::ShowHelp(int topic)
{
    services_.ShowHelp(topic);
}

// ---------------------------------------------------------------------------

void TTwoCityForm::CheckNegativeMisc(QWidget *fallback)
{
    // Does nothing unless PieChartsBlocked holds for the model.
    if (!PieChartsBlocked(model_))
        return;
    PiePanel->hide();
    ShowInformation(context().Messages(), kNegativeMiscMessage);
    // Switching pages emits currentChanged, so PageControl1Change handles the fallback page before
    // LastTabSheet is set here.
    PageControl1->setCurrentWidget(fallback);
    LastTabSheet = fallback;
}

void TTwoCityForm::SetFieldsEnabled(bool on)
{
    for (QWidget *w : InputPanel->findChildren<QWidget *>())
        w->setEnabled(on);
}

void TTwoCityForm::PageControl1Change(int index)
{
    QWidget *page = PageControl1->widget(index);
    if (page == PieSheet) {
        PiePanel->show();
        LayoutPies();
        helpFileId = 10380;
        // The page to return to is the one left, unless that was the pie page itself.
        QWidget *fallback = LastTabSheet && LastTabSheet != PieSheet ? LastTabSheet : TableSheet;
        LastTabSheet = page;
        CheckNegativeMisc(fallback);
        // When the check switched away, the nested page change already handled the fallback page.
        if (PageControl1->currentWidget() != PieSheet)
            return;
    } else if (enlarged_) {
        // Leaving the pie page ends the enlarged view, so the input panel comes back.
        SetEnlarged(false);
    }
    if (page == GraphSheet)
        helpFileId = 10210;
    else if (page == TableSheet)
        helpFileId = 10015;
    // The inputs are disabled on the graph page and refilled from the model on the other pages.
    SetFieldsEnabled(page != GraphSheet);
    if (page != GraphSheet)
        StoreUsrInpInForm();
    LastTabSheet = page;
}

void TTwoCityForm::SetEnlarged(bool on)
{
    enlarged_ = on;
    EnlargeButton->setText(on ? QStringLiteral("Show Assumptions") : QStringLiteral("Enlarge Charts"));
    InputPanel->setVisible(!on);
    // Relayout gives the tabs the input panel's height while it is hidden.
    Relayout();
}

void TTwoCityForm::LayoutPies()
{
    const int w = PieSheet->width();
    const int h = PieSheet->height();
    // The panel leaves 110 pixels for the buttons and is at least 200 wide; the two pies split its
    // height with a small gap.
    PiePanel->setGeometry(0, 0, std::max(200, w - 110), h);
    const int half = PiePanel->height() / 2;
    BaseChart->setGeometry(0, 0, PiePanel->width(), half - 3);
    DestChart->setGeometry(0, half + 1, PiePanel->width(), half - 3);
    for (QWidget *b : PieSheet->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (b->property("pieButton").toBool())
            b->move(w - 104, b->y());
}

void TTwoCityForm::Relayout()
{
    const int H = height();
    const int top = enlarged_ ? 0 : kInputsHeight;
    PageControl1->setGeometry(0, top, width(), std::max(200, H - top));
    const int pageH = PageControl1->height() - PageControl1->tabBar()->height() - 6;
    // Room for the four columns and the vertical scroll bar, so the
    // differentials are never hidden under it.
    const int scrollBar = Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
    // The width is the four column widths (596) plus both frames and the scroll bar.
    Grid->setGeometry(6, 80, 151 + 176 + 176 + 93 + 2 * Grid->frameWidth() + scrollBar, std::max(60, pageH - 84));
    const int graphH = std::max(200, pageH - 52);
    // The graph grows with the form beyond 633 pixels: a width of 800 gives min(786, 752) = 752.
    Chart1->setGeometry(4, 4, std::min(width() - 14, 585 + (width() - 633)), graphH);
    for (QWidget *w : GraphSheet->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != Chart1)
            w->move(w->x(), graphH + (w->objectName() == QLatin1String("GraphTypeBox") ? 10 : 16));
    LayoutPies();
}

void TTwoCityForm::resizeEvent(QResizeEvent *event)
{
    TBaseForm::resizeEvent(event);
    Relayout();
}

bool TTwoCityForm::eventFilter(QObject *watched, QEvent *event)
{
    if (Grid && watched == Grid->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint p = static_cast<QMouseEvent *>(event)->pos();
        const QModelIndex i = Grid->indexAt(p);
        // A hand shows over editable cells and over the clickable label rows of GridLabelClicked.
        const bool hand = i.isValid()
                          && (TTwoCityModel::IsEditableCell(i.row(), i.column())
                              || (i.column() == 0 && (i.row() == 4 || i.row() == 6 || (i.row() == 3 && model_.Own()))));
        Grid->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    } else if (event->type() == QEvent::FocusIn && watched == AreaField) {
        // Records the area value each time its field gains focus.
        areaValueOnEntry_ = int(AreaField->value());
    }
    // Every event still goes on to the base filter.
    return TBaseForm::eventFilter(watched, event);
}

QPixmap TTwoCityForm::PiePicture() const
{
    // One image as tall as both pies and the gap between them, with the destination pie drawn at
    // its offset.
    QPixmap pix(BaseChart->width(), DestChart->geometry().bottom() - BaseChart->y() + 1);
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.drawPixmap(0, 0, BaseChart->grab());
    p.drawPixmap(0, DestChart->y() - BaseChart->y(), DestChart->grab());
    return pix;
}

void TTwoCityForm::CopyChartToClipboard()
{
    // The main window's clipboard message shows only after a successful copy.
    if (CopyToClipboard(QLatin1Char(' ')) && mainForm())
        mainForm()->ClipboardMessage();
}

void TTwoCityForm::CopyToClipboardProc(const TClpBrdFunc &fs, QStringList &ts, bool &isGraph)
{
    QWidget *page = PageControl1->currentWidget();
    if (page == GraphSheet) {
        QGuiApplication::clipboard()->setPixmap(Chart1->grab());
        isGraph = true;
    } else if (page == PieSheet) {
        QGuiApplication::clipboard()->setPixmap(PiePicture());
        isGraph = true;
    } else {
        // fs is probed with an empty text and zero; a lone tab as the answer selects tab-separated
        // table text.
        const bool tabs = fs(QString(), 0) == QStringLiteral("\t");
        TwoCityTableClipboard(model_, fs, tabs, ts);
    }
}
