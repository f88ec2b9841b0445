/*
 * A dialog for editing user-defined averages: a sorted combo of average names, with deleted
 * averages added when the checkbox is on, above three sorted lists of the states, counties and
 * cities in the selected average. AveNameListChange is the hub. On each selection change it first
 * stores the pending edits of the previously loaded average (held in fDefName, fModified and
 * fTotal), then refills the lists for the new selection; if storing fails it reselects the old
 * name. Combo items carry their store index and deleted-list position in item roles. The Add
 * buttons run their picking dialog through Pick, which checks overlaps and the area cap before
 * adding. EditUserDefAverages sets up a form in the order load, select, change, and then runs it.
 */
#include "screens/ui/userdefeditform.h"

#include "areas/cities.h"
#include "areas/counties.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "areas/ui/areadialogcontext.h"
#include "areas/ui/getuserdefform.h"
#include "areas/ui/inputcityform.h"
#include "areas/userave.h"
#include "base/errors.h"
#include "base/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// IdxRole holds the city index of a stored average. DelIdxRole holds the position in the store's
// deleted list, or -1 for a stored average.
constexpr int IdxRole = Qt::UserRole;
constexpr int DelIdxRole = Qt::UserRole + 1;
// In DelIdxRole this marks a name just created with New that has not yet been looked up in the
// store.
constexpr int NoObject = -2;

// Keeps the wait cursor up while AveNameListChange runs, whichever way it exits.
struct TWaitCursor
{
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// Areas no longer in the database are drawn in red; the selection in a
// light blue that keeps that colour readable.
class TAreaItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Items whose FlagRole is 0 are drawn red. Text and highlighted text get the same colour, so a
    // selected red entry stays red.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor text = index.data(TUserDefEditForm::FlagRole).toInt() ? Qt::black : Qt::red;
        option->palette.setColor(QPalette::Text, text);
        option->palette.setColor(QPalette::HighlightedText, text);
        option->palette.setColor(QPalette::Highlight, QColor(166, 209, 255));
    }
};

// The state part of an entry "name, state": after the first comma and the
// character that follows it.
QString StatePart(const QString &text)
{
    // For "Austin, TX" the comma is at 6, so the result is "TX". Text without a comma gives an
    // empty string.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    return comma < 0 ? QString() : text.mid(comma + 2);
}

// Stops at the first matching item; an empty list gives false.
bool ListHas(const QListWidget *lb, const std::function<bool(const QString &)> &test)
{
    for (int i = 0; i < lb->count(); ++i)
        if (test(lb->item(i)->text()))
            return true;
    return false;
}

} // namespace

TUserDefEditForm::TUserDefEditForm(QWidget *parent, TAreaDialogContext &ctx)
    : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("UserDefEditForm"));
    setWindowTitle(QStringLiteral("Edit User-Defined Averages"));

    AveNameList = new QComboBox(this);
    AveNameList->setObjectName(QStringLiteral("AveNameList"));
    AveNameList->setMinimumWidth(320);
    cbLoadDeleted = new QCheckBox(QStringLiteral("Load deleted user-defined averages"), this);
    cbLoadDeleted->setObjectName(QStringLiteral("cbLoadDeleted"));
    NewButton = new QPushButton(QStringLiteral("&New"), this);
    NewButton->setObjectName(QStringLiteral("NewButton"));
    DelUsrButton = new QPushButton(QStringLiteral("&Delete"), this);
    DelUsrButton->setObjectName(QStringLiteral("DelUsrButton"));
    lblNoRestore = new QLabel(this);
    lblNoRestore->setObjectName(QStringLiteral("lblNoRestore"));
    lblNoRestore->setStyleSheet(QStringLiteral("color: red"));
    lblNoRestore->hide();

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("User-Defined Average:"), this), 0, 0);
    top->addWidget(AveNameList, 0, 1);
    top->addWidget(NewButton, 0, 2);
    top->addWidget(DelUsrButton, 0, 3);
    top->addWidget(cbLoadDeleted, 1, 1, 1, 3);

    auto *lists = new QGridLayout;
    auto *delegate = new TAreaItemDelegate(this);
    auto makeColumn = [&](int col, const QString &heading, const QString &name, QListWidget *&list, QPushButton *&add,
                          QPushButton *&del) {
        // Each list has a key of its own on its heading; the Add and Delete
        // under it follow it in the tab order and carry none (three of each
        // would share one).
        auto *label = new QLabel(heading, this);
        lists->addWidget(label, 0, col);
        list = new QListWidget(this);
        label->setBuddy(list);
        list->setObjectName(name);
        // Sorted lists place equal texts next to each other, which CheckDuplicates relies on.
        list->setSortingEnabled(true);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setItemDelegate(delegate);
        list->setMinimumSize(190, 220);
        lists->addWidget(list, 1, col);
        add = new QPushButton(QStringLiteral("Add"), this);
        del = new QPushButton(QStringLiteral("Delete"), this);
        auto *row = new QHBoxLayout;
        row->addWidget(add);
        row->addWidget(del);
        lists->addLayout(row, 2, col);
    };
    makeColumn(0, QStringLiteral("&States/Provinces"), QStringLiteral("StatesList"), StatesList, AddStateButton, DelStatesButton);
    makeColumn(1, QStringLiteral("C&ounties"), QStringLiteral("CountiesList"), CountiesList, AddCountiesButton, DelCountiesButton);
    makeColumn(2, QStringLiteral("Ci&ties"), QStringLiteral("CitiesList"), CitiesList, AddCitiesButton, DelCitiesButton);
    AddStateButton->setObjectName(QStringLiteral("AddStateButton"));
    AddCountiesButton->setObjectName(QStringLiteral("AddCountiesButton"));
    AddCitiesButton->setObjectName(QStringLiteral("AddCitiesButton"));
    DelStatesButton->setObjectName(QStringLiteral("DelStatesButton"));
    DelCountiesButton->setObjectName(QStringLiteral("DelCountiesButton"));
    DelCitiesButton->setObjectName(QStringLiteral("DelCitiesButton"));

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    // No button is auto-default, so Enter cannot press one. Together with eventFilter, Enter only
    // moves focus.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {OkButton, CancelButton, HelpButton})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblNoRestore);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Programmatic changes elsewhere block the combo's signals, so only a user's choice stores and
    // reloads through here.
    connect(AveNameList, &QComboBox::currentIndexChanged, this, [this] { AveNameListChange(); });
    connect(cbLoadDeleted, &QCheckBox::clicked, this, &TUserDefEditForm::cbLoadDeletedClick);
    connect(NewButton, &QPushButton::clicked, this, &TUserDefEditForm::NewButtonClick);
    connect(DelUsrButton, &QPushButton::clicked, this, &TUserDefEditForm::DelUsrButtonClick);
    // Each Add runs inside Pick, which hides the dialog buttons while choosing and clears the
    // shared browse selection.
    connect(AddStateButton, &QPushButton::clicked, this, [this] { Pick([this] { AddStateButtonClick(); }); });
    connect(AddCountiesButton, &QPushButton::clicked, this, [this] { Pick([this] { AddCountiesButtonClick(); }); });
    connect(AddCitiesButton, &QPushButton::clicked, this, [this] { Pick([this] { AddCitiesButtonClick(); }); });
    connect(DelStatesButton, &QPushButton::clicked, this, [this] { DeleteAreas(StatesList); });
    connect(DelCountiesButton, &QPushButton::clicked, this, [this] { DeleteAreas(CountiesList); });
    connect(DelCitiesButton, &QPushButton::clicked, this, [this] { DeleteAreas(CitiesList); });
    connect(OkButton, &QPushButton::clicked, this, &TUserDefEditForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TUserDefEditForm::reject);
    if (ctx_.showHelp)
        connect(HelpButton, &QPushButton::clicked, this, [this] { ctx_.showHelp(HelpContext); });
    else
        HelpButton->hide();
    // Only widgets that exist at this point get the filter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Enter moves to the next control instead of closing the dialog.
bool TUserDefEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Inserts after every item that compares less than or equal to the name, ignoring case, so the
// combo stays sorted and equal names go after existing ones. With "Alpha" and "Gamma", "beta"
// lands at 1. Signals are blocked, so no store or reload runs, and the new position is returned.
int TUserDefEditForm::AddName(const QString &name, int idx, int delIdx)
{
    int at = 0;
    while (at < AveNameList->count() && AveNameList->itemText(at).compare(name, Qt::CaseInsensitive) <= 0)
        ++at;
    const QSignalBlocker block(AveNameList);
    AveNameList->insertItem(at, name);
    AveNameList->setItemData(at, idx, IdxRole);
    AveNameList->setItemData(at, delIdx, DelIdxRole);
    return at;
}

// Rebuilds the combo from the store, browsing from index 1 until the browse call returns false.
// Only entries flagged ok are added, with the object as IdxRole and -1 as DelIdxRole. Browsing
// stops once the count passes 500. Deleted averages, when shown, are added uncapped with index 0
// and their list position. No current item is chosen here.
void TUserDefEditForm::LoadAverages()
{
    const QSignalBlocker block(AveNameList);
    AveNameList->clear();
    TUserAve &store = ctx_.raData->UserAve();
    QString str;
    int obj = 0;
    bool ok = false;
    for (int i = 1; store.BrowseGetStrObj(nullptr, i, str, obj, false, ok); ++i) {
        if (ok)
            AddName(str, obj, -1);
        if (AveNameList->count() > 500)
            break;
    }
    if (cbLoadDeleted->isChecked())
        for (int k = 0; k < int(store.Deleted().size()); ++k)
            AddName(store.Deleted()[k].name, 0, k);
}

// The match ignores case. With no match, including an empty name, the first item is selected; -1
// is used only when the combo is empty. The caller must run AveNameListChange to fill the lists.
void TUserDefEditForm::SelectName(const QString &name)
{
    int at = 0;
    for (int i = 0; i < AveNameList->count(); ++i)
        if (AveNameList->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    const QSignalBlocker block(AveNameList);
    AveNameList->setCurrentIndex(AveNameList->count() ? at : -1);
}

// Returns -1 for no selection, for stored averages and for NoObject names, so only a shown deleted
// average gives a position of 0 or more.
int TUserDefEditForm::GetDelIdx() const
{
    const int i = AveNameList->currentIndex();
    if (i < 0)
        return -1;
    const int delIdx = AveNameList->itemData(i, DelIdxRole).toInt();
    return delIdx == NoObject ? -1 : delIdx;
}

// Collects every entry, states first, then counties, then cities, as displayed and including red
// ones, each tagged with its list's kind.
QList<userave::TMember> TUserDefEditForm::Members() const
{
    QList<userave::TMember> out;
    const std::pair<int, QListWidget *> lists[] = {{AreaStates, StatesList}, {AreaCounties, CountiesList}, {AreaCities, CitiesList}};
    for (const auto &[kind, lb] : lists)
        for (int i = 0; i < lb->count(); ++i)
            out.append({kind, lb->item(i)->text()});
    return out;
}

// pos is read first because LoadAverages rebuilds the combo. An emptied average (fTotal of 0) is
// never stored, so its edits are dropped. After a store the same position is reselected, clamped
// to the new count: pos 7 with 5 names gives 4. Returns false after any caught error, with the
// edits kept pending.
bool TUserDefEditForm::AveNameListChange()
{
    TWaitCursor wait;
    bool stored = true;
    const int pos = AveNameList->currentIndex();
    try {
        if (fModified && fTotal > 0) {
            if (userave::Store(*ctx_.raData, fDefName, Members(), restoreDelIdx_)) {
                LoadAverages();
                const QSignalBlocker block(AveNameList);
                AveNameList->setCurrentIndex(std::min(pos, AveNameList->count() - 1));
            }
        }
        FillListBoxes();
    } catch (const EUserAveError &e) {
        ShowError(ctx_.Messages(), e.message());
        stored = false;
    } catch (const EMovaraError &e) {
        // A store that cannot be written: the edits stay pending too.
        ShowError(ctx_.Messages(), e.message());
        stored = false;
    }
    EnableButtons(AveNameList->count() > 0);
    if (!stored) {
        // Back to the average whose edits are pending, so that they are
        // never stored under the name just selected.
        for (int i = 0; i < AveNameList->count(); ++i)
            if (AveNameList->itemText(i) == fDefName) {
                const QSignalBlocker block(AveNameList);
                AveNameList->setCurrentIndex(i);
                break;
            }
        fModified = true;
        return false;
    }
    fModified = false;
    // Truncated to the same length New and Restore apply, so later stores use the stored name.
    fDefName = AveNameList->currentText().left(userave::MaxNameLen);
    return true;
}

// FlagRole is 1 for an area found in the database and 0 for one that is missing. The delegate and
// NewButtonClick read it.
void TUserDefEditForm::AddListItem(QListWidget *lb, const QString &text, bool found)
{
    auto *item = new QListWidgetItem(text);
    item->setData(FlagRole, found ? 1 : 0);
    lb->addItem(item);
}

// Resets the lists, fTotal, the New caption, the red label and delUsrTag_ before any early return,
// so an empty or unselected combo leaves a clean, empty state.
void TUserDefEditForm::FillListBoxes()
{
    for (QListWidget *lb : {StatesList, CountiesList, CitiesList})
        lb->clear();
    fTotal = 0;
    NewButton->setText(QStringLiteral("&New"));
    lblNoRestore->setText(QStringLiteral("Areas in red are no longer available and should be updated or removed"));
    lblNoRestore->hide();
    delUsrTag_ = 0;
    const int i = AveNameList->currentIndex();
    if (AveNameList->count() == 0 || i < 0)
        return;
    TRaData &db = *ctx_.raData;
    // A NoObject name is looked up once as "name, User-Defined". If it is found, the item becomes
    // a stored average with that index; if not, it stays new and empty.
    if (AveNameList->itemData(i, DelIdxRole).toInt() == NoObject) {
        int found = 0;
        if (!db.FindCity(AveNameList->itemText(i) + QStringLiteral(", User-Defined"), found, false, true))
            return;   // a new, empty average
        AveNameList->setItemData(i, found, IdxRole);
        AveNameList->setItemData(i, -1, DelIdxRole);
    }
    const int delIdx = AveNameList->itemData(i, DelIdxRole).toInt();
    QList<userave::TMember> members;
    if (delIdx < 0) {
        const TCityPtr node = db.Cities().IndexEntry(AveNameList->itemData(i, IdxRole).toInt());
        // The members are read under the indexed city's name, or the combo text when the index has
        // no entry.
        members = userave::StoredMembers(db, node ? node->city : AveNameList->itemText(i));
    } else if (delIdx < int(db.UserAve().Deleted().size())) {
        for (const QString &s : db.UserAve().Deleted()[delIdx].areas)
            if (!s.isEmpty())
                members.append({s.at(0).unicode(), s.mid(1)});
        NewButton->setText(QStringLiteral("&Restore"));
        // A value of 1 marks a deleted average, and EnableButtons then keeps Delete off.
        delUsrTag_ = 1;
        lblNoRestore->setText(QStringLiteral("Areas in red are no longer available and will be removed from restored averages"));
    }
    fTotal = int(members.size());

    // Cities are looked up among all areas, whatever the display option,
    // once for the whole list.
    TCities &cities = db.Cities();
    const userave::TAllCitiesShown allShown(cities);
    for (const userave::TMember &m : members) {
        QListWidget *lb = m.kind == AreaStates ? StatesList : m.kind == AreaCounties ? CountiesList
            : m.kind == AreaCities ? CitiesList : nullptr;
        if (!lb) {
            --fTotal;   // kinds the editor does not list
            continue;
        }
        const QString text = userave::MemberDisplay(db, m);
        // An area the database cannot display keeps its stored text, is added as not found (red),
        // and brings up the label.
        AddListItem(lb, text.isEmpty() ? m.text : text, !text.isEmpty());
        if (text.isEmpty())
            lblNoRestore->show();
    }
}

// New stays enabled even with an empty combo, so a first average can always be created.
void TUserDefEditForm::EnableButtons(bool e)
{
    for (QPushButton *b : {AddStateButton, AddCountiesButton, AddCitiesButton, DelStatesButton, DelCountiesButton,
                           DelCitiesButton})
        b->setEnabled(e);
    DelUsrButton->setEnabled(e && delUsrTag_ == 0);
    NewButton->setEnabled(true);
}

// The scope guard shows OK and Cancel again and clears the selection even when pick throws. Help
// returns only when a help function exists. Only EMovaraError is reported here; other exceptions
// pass on after the guard has run.
void TUserDefEditForm::Pick(const std::function<void()> &pick)
{
    for (QPushButton *b : {OkButton, CancelButton, HelpButton})
        b->setVisible(false);
    ctx_.browseSelection.clear();
    const auto after = qScopeGuard([this] {
        OkButton->setVisible(true);
        CancelButton->setVisible(true);
        HelpButton->setVisible(bool(ctx_.showHelp));
        ctx_.browseSelection.clear();
    });
    try {
        pick();
    } catch (const EMovaraError &e) {
        ShowError(ctx_.Messages(), e.message());
    }
}

// A within value of true warns that existing entries lie inside the area; false warns that
// existing entries contain it. No is the default, and only Yes returns true.
bool TUserDefEditForm::OverlapOk(bool within, const QString &area)
{
    const QString text = (within ? QStringLiteral("Areas within ") + area + QStringLiteral(" already exist in this average")
                                 : QStringLiteral("Areas in this average already contain ") + area)
        + QStringLiteral(".\n\nOverlapping areas can cause unintended results when calculating the average.\n\n"
                         "Are you sure you want to include ")
        + area + QStringLiteral(" in this average?");
    return ctx_.Messages().ask(text, false, TUserMessages::Answer::No) == TUserMessages::Answer::Yes;
}

// The overlap check looks only at the chosen state, matching any county or city entry whose state
// part equals its full name. With a multi-selection in the browser, each entry is added by its own
// text.
void TUserDefEditForm::AddStateButtonClick()
{
    TRaData &db = *ctx_.raData;
    int state = 0;
    if (InputState(this, ctx_, state) != QDialog::Accepted)
        return;
    const QString problem = userave::StateProblem(db, state);
    if (!problem.isEmpty()) {
        ShowInformation(ctx_.Messages(), problem);
        return;
    }
    const QString full = db.States().FullAreaNameStr(state);
    const auto inState = [&full](const QString &t) { return StatePart(t).compare(full, Qt::CaseInsensitive) == 0; };
    if ((ListHas(CountiesList, inState) || ListHas(CitiesList, inState)) && !OverlapOk(true, full))
        return;
    AddAreasToListBox(StatesList, full, [](const TBrowseEntry &e) { return e.text; });
}

// pickingForAverage stays set only while the county dialog is open; the guard clears it on every
// return. If the county's state is already listed, the prompt warns that the average contains it.
// Otherwise listed cities that resolve to this county prompt as lying within it.
void TUserDefEditForm::AddCountiesButtonClick()
{
    TRaData &db = *ctx_.raData;
    ctx_.pickingForAverage = true;
    const auto off = qScopeGuard([this] { ctx_.pickingForAverage = false; });
    int county = 0;
    if (InputCounty(this, ctx_, county) != QDialog::Accepted)
        return;
    const QString problem = userave::CountyProblem(db, county);
    if (!problem.isEmpty()) {
        ShowInformation(ctx_.Messages(), problem);
        return;
    }
    const QString full = db.Counties().FullAreaNameStr(county);
    const QString state = StatePart(full);
    const auto sameState = [&state](const QString &t) { return t.compare(state, Qt::CaseInsensitive) == 0; };
    if (ListHas(StatesList, sameState)) {
        if (!OverlapOk(false, full))
            return;
    } else {
        TCities &cities = db.Cities();
        const auto inCounty = [&cities, county](const QString &t) {
            TCityPtr node = nullptr;
            return cities.FindArea(t, node, false, false) && node && node->countyIdx == county;
        };
        if (ListHas(CitiesList, inCounty) && !OverlapOk(true, full))
            return;
    }
    AddAreasToListBox(CountiesList, full,
                      [&db](const TBrowseEntry &e) { return db.Counties().FullAreaNameStr(e.obj); });
}

// While the city dialog is open, averages are ignored in the city list and pickingForAverage is
// set; the guard undoes both. An empty name counts as cancelled. An empty state or a county index
// of 0 never matches. The overlap prompt comes before the user-defined check.
void TUserDefEditForm::AddCitiesButtonClick()
{
    TRaData &db = *ctx_.raData;
    TCities &cities = db.Cities();
    ctx_.pickingForAverage = true;
    cities.IgnoreAverages(true);
    const auto off = qScopeGuard([this, &cities] {
        ctx_.pickingForAverage = false;
        cities.IgnoreAverages(false);
    });
    TCityDataRecord city;
    if (InputCity(this, ctx_, city, QString(), QString(), false, false) != QDialog::Accepted || city.city.isEmpty())
        return;
    const QString text = cities.AreaString(city.city, city.cntryIdx, city.stateIdx, 100, false);
    const QString state = db.States().FullAreaNameStr(city.stateIdx);
    const auto sameState = [&state](const QString &t) { return !state.isEmpty() && t.compare(state, Qt::CaseInsensitive) == 0; };
    const auto ownCounty = [&db, &city](const QString &t) {
        int idx = 0;
        return city.countyIdx != 0 && db.Counties().BinFindArea(t, idx, true, db.Counties().AreaCount())
            && idx == city.countyIdx;
    };
    if ((ListHas(StatesList, sameState) || ListHas(CountiesList, ownCounty)) && !OverlapOk(false, text))
        return;
    if (city.stateIdx == UserDefStateIdx) {
        ShowInformation(ctx_.Messages(), QStringLiteral("User-defined averages cannot be used in other user-defined averages."));
        return;
    }
    AddAreasToListBox(CitiesList, text, [&cities](const TBrowseEntry &e) {
        const TCityPtr p = cities.IndexEntry(e.obj);
        return p ? cities.AreaString(*p, 100, false) : e.text;
    });
}

// The limit is tested before each item, so a multi-selection stops at the first entry past
// MaxAreas, keeping the entries already added. Duplicates are then pruned. A shown deleted average
// is never marked modified.
void TUserDefEditForm::AddAreasToListBox(QListWidget *lb, const QString &str,
                                         const std::function<QString(const TBrowseEntry &)> &sFunc)
{
    const auto add = [this, lb](const QString &text) {
        if (fTotal >= userave::MaxAreas) {
            ShowWarning(ctx_.Messages(), userave::MaxAreasMessage());
            return false;
        }
        AddListItem(lb, text, true);
        ++fTotal;
        return true;
    };
    if (!ctx_.browseSelection.isEmpty()) {
        for (const TBrowseEntry &e : ctx_.browseSelection)
            if (!add(sFunc(e)))
                break;
    } else {
        add(str);
    }
    CheckDuplicates(lb);
    if (GetDelIdx() == -1)
        fModified = true;
}

// Walks backward so that removing item i leaves unvisited rows in place. For "A", "B", "B", the
// check at i = 1 removes one "B" and fTotal drops by one. Texts must match exactly.
void TUserDefEditForm::CheckDuplicates(QListWidget *lb)
{
    for (int i = lb->count() - 2; i >= 0; --i)
        if (lb->item(i)->text() == lb->item(i + 1)->text()) {
            delete lb->takeItem(i);
            --fTotal;
        }
}

// Nothing is removed without a selection and a Yes. Rows are looked up per item because each
// removal shifts the rest.
void TUserDefEditForm::DeleteAreas(QListWidget *lb)
{
    const QList<QListWidgetItem *> selected = lb->selectedItems();
    if (selected.isEmpty()) {
        ShowInformation(ctx_.Messages(), QStringLiteral("You must first select one or more areas."));
        return;
    }
    if (ctx_.Messages().ask(QStringLiteral("Are you sure you want to delete the selected areas?"), false,
                            TUserMessages::Answer::No) != TUserMessages::Answer::Yes)
        return;
    for (QListWidgetItem *item : selected) {
        delete lb->takeItem(lb->row(item));
        --fTotal;
    }
    if (GetDelIdx() == -1)
        fModified = true;
}

// Serves both New and Restore. Red entries are first removed from all three lists. Restore needs
// at least one area left, which the store step also requires.
void TUserDefEditForm::NewButtonClick()
{
    for (QListWidget *lb : {StatesList, CountiesList, CitiesList})
        for (int i = lb->count() - 1; i >= 0; --i)
            if (lb->item(i)->data(FlagRole).toInt() == 0) {
                delete lb->takeItem(i);
                --fTotal;
            }
    const int delIdx = GetDelIdx();
    if (delIdx >= 0 && fTotal == 0) {
        ShowInformation(ctx_.Messages(), QStringLiteral("Please first add some areas to average"));
        return;
    }
    TGetUserDefForm dlg(this, ctx_, userave::MaxNameLen);
    if (delIdx >= 0)
        dlg.SetRestoreMode();
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString name = dlg.name().left(userave::MaxNameLen);
    if (delIdx >= 0) {
        // fDefName and restoreDelIdx_ steer the store to write the deleted average's areas under
        // the new name. The index is cleared again whatever the outcome.
        fModified = true;
        const QString before = fDefName;
        fDefName = name;
        restoreDelIdx_ = delIdx;
        const bool ok = AveNameListChange();
        restoreDelIdx_ = -1;
        if (!ok) {
            // Nothing was restored: the deleted average stays as it was.
            fModified = false;
            fDefName = AveNameList->currentText().left(userave::MaxNameLen);
            FillListBoxes();
            return;
        }
        SelectName(name);
        // The first change reselects by the old position, so the restored name is selected and
        // loaded explicitly.
        AveNameListChange();
        return;
    }
    // This stores the current average's pending edits first; if that fails, no name is added.
    if (!AveNameListChange())
        return;
    const int at = AddName(name, 0, NoObject);
    {
        const QSignalBlocker block(AveNameList);
        AveNameList->setCurrentIndex(at);
    }
    // Fills the lists for the new name, picking up a stored average of that name if one exists.
    AveNameListChange();
}

void TUserDefEditForm::DelUsrButtonClick()
{
    if (ctx_.Messages().ask(QStringLiteral("Are you sure you want to delete selected average?"), false,
                            TUserMessages::Answer::No) != TUserMessages::Answer::Yes)
        return;
    try {
        // fDefName is the average last loaded, which is the one whose areas are on screen.
        ctx_.raData->UserAve().Delete(fDefName);
    } catch (const EMovaraError &e) {
        ShowError(ctx_.Messages(), e.message());
        return;
    }
    LoadAverages();
    SelectName(QString());
    // Cleared so the deleted average's pending edits are not stored again under the newly selected
    // name.
    fModified = false;
    AveNameListChange();
}

void TUserDefEditForm::cbLoadDeletedClick()
{
    // Pending edits are stored before the combo is rebuilt; if that fails, the list is not
    // reloaded.
    if (!AveNameListChange())
        return;
    LoadAverages();
    SelectName(QString());
    fModified = false;
    AveNameListChange();
}

// An average with no areas closes as Rejected. The question is asked only when a name is selected,
// and No keeps the dialog open. The final change stores any pending non-empty edits; a refusal
// keeps the dialog open.
void TUserDefEditForm::OkButtonClick()
{
    int result = QDialog::Accepted;
    if (fTotal == 0) {
        result = QDialog::Rejected;   // nothing to store: the old average stays
        if (AveNameList->currentIndex() >= 0
            && ctx_.Messages().ask(QStringLiteral("The current average does not contain any areas.  Exit anyway?\n\n"
                                                  "(Clicking \"Yes\" will restore the old average.)"),
                                   false, TUserMessages::Answer::No) != TUserMessages::Answer::Yes)
            return;
    }
    if (!AveNameListChange())
        return;   // the store refused: the edits stay on screen
    done(result);
}

// Returns Rejected without showing anything when no database is set. Otherwise it loads the
// averages, clears fModified so nothing is stored, selects the name (ignoring case, falling back
// to the first) and fills the lists before running the dialog.
int EditUserDefAverages(QWidget *parent, TAreaDialogContext &ctx, const QString &name, bool loadDeleted)
{
    if (!ctx.raData)
        return QDialog::Rejected;
    TUserDefEditForm form(parent, ctx);
    {
        // Set with signals blocked, so no handler runs before the averages are loaded.
        const QSignalBlocker block(form.cbLoadDeleted);
        form.cbLoadDeleted->setChecked(loadDeleted);
    }
    form.LoadAverages();
    form.fModified = false;
    form.SelectName(name);
    form.AveNameListChange();
    return form.exec();
}
