/*
 * Builds the two browse dialogs. TBrowseMenu shows one button per command, each keyed by a tag. A
 * click stores the tag in buttonTag_ and closes with TagChosen; Back closes with MrBack, and
 * Cancel closes with MrCancel. TBrowseAreaForm shows the areas of one window in a three-column
 * grid, with a type-ahead search field, beside a sorted list of selected areas. Cells reach that
 * list through Add, a double click, OK or a drag onto it. The caller sets three callbacks:
 * findCell maps search text to an entry index, selectionChanged hears each change to the list, and
 * okPressed decides the result of OK.
 */
#include "areas/ui/browseforms.h"

#include "areas/ui/areadialogcontext.h"
#include "areas/ui/areamodels.h"
#include "base/messages.h"
#include "base/textutil.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QDropEvent>
#include <QMimeData>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QPushButton *HelpButtonFor(QWidget *parent, const std::function<void(int)> &showHelp, int context)
{
    // Always creates the button, so callers get a widget to lay out. Without a callback it is
    // hidden; with one, a click opens the fixed help context.
    auto *b = new QPushButton(QStringLiteral("&Help"), parent);
    // Kept from becoming the default button when it takes the focus.
    b->setAutoDefault(false);
    if (showHelp)
        QObject::connect(b, &QPushButton::clicked, parent, [showHelp, context] { showHelp(context); });
    else
        b->hide();
    return b;
}

} // namespace

// --- TBrowseMenu ------------------------------------------------------------

TBrowseMenu::TBrowseMenu(QWidget *parent, const std::function<void(int)> &showHelp) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Browse Areas Menu"));
    setObjectName(QStringLiteral("BrowseMenu"));
    auto *layout = new QVBoxLayout(this);
    ListHeaderLabel = new QLabel(QStringLiteral("From The Entire Database:"), this);
    QFont bold = ListHeaderLabel->font();
    bold.setBold(true);
    ListHeaderLabel->setFont(bold);
    layout->addWidget(ListHeaderLabel);

    // The order of this table is the order of the buttons. Radius and AddToTable each start a new
    // group after an 8-pixel gap.
    const std::pair<int, const char *> tags[] = {
        {Countries, "C&ountries"},
        {States, "&States and Provinces"},
        {Counties, "&Counties"},
        {Cities, "C&ities"},
        {UserAverages, "&User-Defined Averages"},
        {Radius, "Cities Within a &Radius of Another"},
        {AddToTable, "Add Selected Cities To Table"},
        {CreateAverage, "Create User-Defined Average"},
    };
    for (const auto &[tag, text] : tags) {
        if (tag == Radius || tag == AddToTable)
            layout->addSpacing(8);
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        // The object name ends in the tag's number; a tag of 2, for example, gives MenuButton2.
        b->setObjectName(QStringLiteral("MenuButton%1").arg(tag));
        b->setMinimumWidth(260);
        layout->addWidget(b);
        buttons_[tag] = b;
        // The tag is captured by value, so each button reports its own tag.
        connect(b, &QPushButton::clicked, this, [this, t = tag] {
            buttonTag_ = t;
            // Ends exec with TagChosen and leaves the picked command in buttonTag_.
            done(TagChosen);
        });
    }
    layout->addSpacing(8);
    auto *row = new QHBoxLayout;
    BackButton = new QPushButton(QStringLiteral("&Back"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    HelpButton = HelpButtonFor(this, showHelp, HelpContext);
    for (QPushButton *b : {BackButton, CancelButton, HelpButton})
        row->addWidget(b);
    layout->addLayout(row);
    connect(BackButton, &QPushButton::clicked, this, [this] { done(MrBack); });
    connect(CancelButton, &QPushButton::clicked, this, &TBrowseMenu::reject);
    // The dialog takes its layout's size hint and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton *TBrowseMenu::button(int tag) const
{
    // An unknown tag gives nullptr.
    const auto it = buttons_.find(tag);
    return it == buttons_.end() ? nullptr : it->second;
}

void TBrowseMenu::reject()
{
    // Overrides QDialog::reject, so Cancel and Escape end with MrCancel.
    done(MrCancel);
}

void TBrowseMenu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first command the user can take gets the focus.
    for (const auto &[tag, b] : buttons_)
        if (b->isEnabled()) {
            b->setFocus();
            return;
        }
    BackButton->setFocus();
}

// --- TBrowseAreaForm --------------------------------------------------------

TBrowseAreaForm::TBrowseAreaForm(QWidget *parent, const std::function<void(int)> &showHelp, TUserMessages *messages)
    : QDialog(parent), messages_(messages ? *messages : toStderr_), grid_(new TBrowseGridModel(this)),
      list_(new TSelectionListModel(this))
{
    // messages_ falls back to the form's own toStderr_ when no presenter is passed.
    setWindowTitle(QStringLiteral("Browse Areas"));
    setObjectName(QStringLiteral("BrowseAreaForm"));
    resize(750, 480);
    // Placed at the top-left corner of the primary screen's usable area; with no screen, the
    // default position stays.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());

    pnlTitle = new QLabel(this);
    pnlTitle->setAlignment(Qt::AlignCenter);
    pnlTitle->setFrameShape(QFrame::Panel);
    pnlTitle->setFrameShadow(QFrame::Raised);
    QFont bold = pnlTitle->font();
    bold.setBold(true);
    pnlTitle->setFont(bold);
    pnlTitle->setMinimumHeight(26);

    auto *searchLabel = new QLabel(QStringLiteral("Search:"), this);
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    searchLabel->setBuddy(SearchEdit);

    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(grid_);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    // Row height is the font's text height plus 4 pixels; setAreas works it out again for its own
    // font size.
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 4);
    // Selections stay contiguous, and AddAreasToSelect works on their bounding rectangle in any
    // case.
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setWordWrap(false);
    StringGrid1->setDragEnabled(true);
    // The grid only offers drags. The list takes them through the event filter on its viewport.
    StringGrid1->setDragDropMode(QAbstractItemView::DragOnly);

    TotalPanel = new QLabel(this);
    TotalPanel->setFrameShape(QFrame::Panel);
    TotalPanel->setFrameShadow(QFrame::Sunken);

    auto *listLabel = new QLabel(QStringLiteral("Selected Areas:"), this);
    ListBox1 = new QListView(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setModel(list_);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ListBox1->setMaximumWidth(230);
    // A drop of grid cells adds them like "&Add Area(s)".
    ListBox1->viewport()->setAcceptDrops(true);
    listLabel->setBuddy(ListBox1);

    AddButton = new QPushButton(QStringLiteral("&Add Area(s)"), this);
    DelButton = new QPushButton(QStringLiteral("&Delete Area(s)"), this);
    DelAllButton = new QPushButton(QStringLiteral("Delete All"), this);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    BackButton = new QPushButton(QStringLiteral("&Back"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    HelpButton = HelpButtonFor(this, showHelp, 10180);
    // No other button becomes the default when it takes the focus, so OK stays the dialog's
    // default button.
    for (QPushButton *b : {AddButton, DelButton, DelAllButton, BackButton, CancelButton})
        b->setAutoDefault(false);
    OkButton->setDefault(true);

    auto *top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(SearchEdit, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(StringGrid1, 1);
    left->addWidget(TotalPanel);
    auto *right = new QVBoxLayout;
    right->addWidget(listLabel);
    right->addWidget(ListBox1, 1);
    auto *editRow = new QHBoxLayout;
    editRow->addWidget(DelButton);
    editRow->addWidget(DelAllButton);
    right->addWidget(AddButton);
    right->addLayout(editRow);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {OkButton, BackButton, CancelButton, HelpButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlTitle);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // One filter serves the search field, the grid, the list and the list's viewport. It handles
    // type-ahead, moving between the search field and the grid, list keys, and drops onto the
    // list.
    SearchEdit->installEventFilter(this);
    StringGrid1->installEventFilter(this);
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);

    connect(AddButton, &QPushButton::clicked, this, &TBrowseAreaForm::AddAreasToSelect);
    // A double click adds the whole current grid selection, just as Add does.
    connect(StringGrid1, &QTableView::doubleClicked, this, [this] { AddAreasToSelect(); });
    connect(DelButton, &QPushButton::clicked, this, &TBrowseAreaForm::DeleteSelected);
    connect(DelAllButton, &QPushButton::clicked, this, &TBrowseAreaForm::DeleteAll);
    connect(OkButton, &QPushButton::clicked, this, &TBrowseAreaForm::OkButtonClick);
    // Back closes with MrAgain, not with MrBack as in the menu.
    connect(BackButton, &QPushButton::clicked, this, [this] { done(MrAgain); });
    connect(CancelButton, &QPushButton::clicked, this, &TBrowseAreaForm::reject);
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TBrowseAreaForm::EnableButtons);
    // The list starts empty, so Delete and Delete All start disabled.
    EnableButtons();
}

void TBrowseAreaForm::setAreas(const TBrowseSelection &areas, const QString &title, int fontSize)
{
    // Replaces the grid's content and leaves the selection list untouched. fontSize is in points,
    // and the row height follows it.
    grid_->setEntries(areas);
    pnlTitle->setText(title);
    QFont f = StringGrid1->font();
    f.setPointSize(fontSize);
    StringGrid1->setFont(f);
    StringGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 4);
    TotalPanel->setText(QStringLiteral("Total Areas = ") + FormatInteger(areas.size(), 0, true));
}

const TBrowseSelection &TBrowseAreaForm::selection() const
{
    return list_->entries();
}

void TBrowseAreaForm::AddAreasToSelect()
{
    // Takes the bounding rectangle of all selected cells and scans it row by row, left to right,
    // skipping empty cells. E.g. selecting (0,2) and (1,0) adds all six cells of rows 0 and 1.
    const QModelIndexList cells = StringGrid1->selectionModel()->selectedIndexes();
    if (!cells.isEmpty()) {
        int top = cells.first().row(), bottom = top, leftCol = cells.first().column(), rightCol = leftCol;
        for (const QModelIndex &i : cells) {
            top = std::min(top, i.row());
            bottom = std::max(bottom, i.row());
            leftCol = std::min(leftCol, i.column());
            rightCol = std::max(rightCol, i.column());
        }
        bool refused = false;
        QString last;
        for (int r = top; r <= bottom; ++r)
            for (int c = leftCol; c <= rightCol; ++c) {
                const TBrowseEntry *e = grid_->entryAt(r, c);
                if (!e)
                    continue;
                // Once the list holds MaxSelected entries, further cells are refused. The scan
                // still goes on, so a single warning covers them all.
                if (list_->rowCount() > MaxSelected - 1) {
                    refused = true;
                    continue;
                }
                list_->insertSorted(*e);
                // last is set even when the entry was a duplicate, so the row that already holds
                // it is scrolled into view.
                last = e->text;
            }
        if (refused)
            ShowWarning(messages_, QStringLiteral("A maximum of ") + QString::number(MaxSelected)
                        + QStringLiteral(" areas has been selected."));
        // Keep the last added area in sight: at the top when it lies above,
        // near the bottom when it lies further down than the list shows.
        for (int row = 0; row < list_->rowCount() && !last.isEmpty(); ++row)
            if (list_->entries().at(row).text == last) {
                // With per-item scrolling, the bar's value is the top row. E.g. row 20 with the
                // bar at 5 is past 5 + 8, so the bar moves to 11 and the row shows tenth from the
                // top.
                QScrollBar *bar = ListBox1->verticalScrollBar();
                if (row < bar->value())
                    bar->setValue(row);
                else if (row > bar->value() + 8)
                    bar->setValue(row - 9);
                break;
            }
        // Reported once for the whole batch, even when every cell was refused.
        SelectionChanged();
    }
    // Runs even when no cell was selected: the search is emptied and the focus goes back to it for
    // the next name.
    SearchEdit->clear();
    SearchEdit->setFocus();
    EnableButtons();
}

void TBrowseAreaForm::DeleteSelected()
{
    QList<int> rows;
    // One row can appear more than once here; removeRowsAt drops the repeats.
    for (const QModelIndex &i : ListBox1->selectionModel()->selectedIndexes())
        rows << i.row();
    if (rows.isEmpty())
        return;
    list_->removeRowsAt(rows);
    SelectionChanged();
    EnableButtons();
}

void TBrowseAreaForm::DeleteAll()
{
    list_->clear();
    SelectionChanged();
    EnableButtons();
}

void TBrowseAreaForm::SearchFor(const QString &text)
{
    // The text is shown even when nothing is found; only a match moves the grid's selection.
    SearchEdit->setText(text);
    SearchEdit->setCursorPosition(int(text.size()));
    // Empty text, a missing findCell callback or an index outside the entries leaves the grid as
    // it was.
    const int entry = findCell && !text.isEmpty() ? findCell(text) : -1;
    if (entry < 0 || entry >= grid_->entries().size())
        return;
    const QModelIndex cell = grid_->cellOf(entry);
    StringGrid1->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    // Puts the match about seven rows below the top where it can. E.g. entry 40 is cell (13,1), so
    // the bar goes to 6; scrollTo then makes sure the cell is visible.
    StringGrid1->verticalScrollBar()->setValue(cell.row() < 7 ? 0 : cell.row() - 7);
    StringGrid1->scrollTo(cell, QAbstractItemView::EnsureVisible);
}

void TBrowseAreaForm::OkButtonClick()
{
    // Any grid selection is moved into the list first. OK does nothing more while the list is
    // empty or okPressed is not set.
    AddAreasToSelect();
    if (list_->rowCount() == 0 || !okPressed)
        return;
    const int result = okPressed();
    // If okPressed answers MrBack, the dialog stays open; any other answer closes it with that
    // value.
    if (result != MrBack)
        done(result);
}

void TBrowseAreaForm::reject()
{
    // Closes with MrCancel rather than QDialog's own rejected result.
    done(MrCancel);
}

void TBrowseAreaForm::EnableButtons()
{
    // Delete needs a selected row in the list; Delete All needs the list to be non-empty.
    DelButton->setEnabled(ListBox1->selectionModel()->hasSelection());
    DelAllButton->setEnabled(list_->rowCount() > 0);
}

void TBrowseAreaForm::SelectionChanged()
{
    // Hands the listener the whole sorted list, not just the change.
    if (selectionChanged)
        selectionChanged(list_->entries());
}

bool TBrowseAreaForm::PreviewKey(QObject *watched, QKeyEvent *key)
{
    // Answers true when the key was used up here. It sees the keys of the search field and the
    // grid, but not those of the selected list.
    const int k = key->key();
    if (k == Qt::Key_Escape) {
        done(MrAgain);   // Escape is Back
        return true;
    }
    // Moving down from the search field enters the grid, and selects the first cell if no cell is
    // current.
    if (watched == SearchEdit && (k == Qt::Key_PageDown || k == Qt::Key_End || k == Qt::Key_Down)) {
        StringGrid1->setFocus();
        if (!StringGrid1->currentIndex().isValid() && grid_->entries().size() > 0)
            StringGrid1->selectionModel()->setCurrentIndex(grid_->index(0, 0), QItemSelectionModel::ClearAndSelect);
        return true;
    }
    // Moving up from the grid's top row returns to the search field with its text selected, so the
    // next letter starts a fresh search.
    if (watched == StringGrid1 && (k == Qt::Key_PageUp || k == Qt::Key_Home || k == Qt::Key_Up)
        && StringGrid1->currentIndex().row() <= 0) {
        SearchEdit->setFocus();
        SearchEdit->selectAll();
        return true;
    }
    // Keys held with Ctrl or Alt pass through, so mnemonics such as Alt+A still reach their
    // buttons.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    QString text = SearchEdit->text();
    // With the search text selected, Backspace empties it; otherwise it removes the last
    // character. This works from the grid as well.
    if (k == Qt::Key_Backspace) {
        if (watched == SearchEdit && SearchEdit->hasSelectedText())
            text.clear();
        else
            text.chop(1);
        SearchFor(text);
        return true;
    }
    // Only a single space or a letter, upper-cased, extends the search; e.g. typing "p" then "a"
    // searches for "PA". Digits and punctuation go on to the widget.
    const QString typed = key->text().toUpper();
    if (typed.size() == 1 && (typed.at(0) == QLatin1Char(' ') || (typed.at(0) >= QLatin1Char('A') && typed.at(0) <= QLatin1Char('Z')))) {
        if (watched == SearchEdit && SearchEdit->hasSelectedText())
            text.clear();
        SearchFor(text + typed);
        return true;
    }
    return false;
}

bool TBrowseAreaForm::eventFilter(QObject *watched, QEvent *event)
{
    // Drag events arrive at the list's viewport, not at the list view itself.
    if (watched == ListBox1->viewport()
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        auto *drag = static_cast<QDropEvent *>(event);
        // Only cells of this window's grid are taken.
        const bool fromGrid = (drag->source() == StringGrid1 || !drag->source()) && drag->mimeData()
                              && drag->mimeData()->hasFormat(StringGrid1->model()->mimeTypes().value(0));
        if (!fromGrid) {
            drag->ignore();
            return true;
        }
        // A copy action, so the grid keeps its cells.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        if (event->type() == QEvent::Drop)
            AddAreasToSelect();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The list handles only Delete and Escape here; any other key goes on to the list view.
        if (watched == ListBox1) {
            if (key->key() == Qt::Key_Delete) {
                DeleteSelected();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                done(MrAgain);
                return true;
            }
        } else if (PreviewKey(watched, key)) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBrowseAreaForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The three columns share the grid's width less 20 pixels and are never narrower than 40; e.g.
    // a grid 620 pixels wide gives columns of 200.
    const int width = (StringGrid1->width() - 20) / TBrowseGridModel::Columns;
    for (int c = 0; c < TBrowseGridModel::Columns; ++c)
        StringGrid1->setColumnWidth(c, std::max(width, 40));
}

void TBrowseAreaForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus starts in the search field, so typing searches at once.
    SearchEdit->setFocus();
}
