/*
 * Implements the type-ahead area input dialog and the entry functions that run it for cities,
 * counties, states and countries. The dialog lists a TInpArea's items through a list model: typing
 * searches with FindArea and selects the match, moving in the list copies the row's text into the
 * edit, and OK, Browse or ZIP search chooses an area on the TInpArea and may then offer to edit a
 * user-defined average whose areas are gone. The entry functions set captions, run the dialog and
 * read the choice back from the TInpArea; InputCity also carries user-set housing values over and
 * records the chosen name in a small file.
 */
#include "areas/ui/inputcityform.h"

#include "areas/areadatabase.h"
#include "areas/ui/areadialogcontext.h"
#include "areas/ui/areamodels.h"
#include "areas/ui/areainputadapter.h"
#include "areas/ui/zipsearch.h"
#include "areas/userave.h"
#include "base/messages.h"
#include "base/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// The model reads the count and row texts from area through lambdas, so refresh() picks up items
// area gained behind the dialog.
TInputCityForm::TInputCityForm(QWidget *parent, TAreaDialogContext &ctx, TInpArea &area)
    : QDialog(parent), inpArea(area), ctx_(ctx),
      model_(new TAreaListModel([&area] { return area.Count(); }, [&area](int row) { return area.ItemText(row); }, this))
{
    setObjectName(QStringLiteral("InputCityForm"));
    PromptLabel = new QLabel(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(AreaStringLen);
    PromptLabel->setBuddy(Edit1);
    AreaFoundLabel = new QLabel(this);
    AreaFoundLabel->setObjectName(QStringLiteral("AreaFoundLabel"));
    AreaFoundLabel->setAlignment(Qt::AlignCenter);
    AreaFoundLabel->setAutoFillBackground(true);
    AreaFoundLabel->setMinimumWidth(260);
    ListBox1 = new QListView(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setModel(model_);
    ListBox1->setUniformItemSizes(true);   // rows are measured once, not per area
    ListBox1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setMinimumSize(380, 260);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    ListButton = new QPushButton(QStringLiteral("&Browse"), this);
    ZipSearchButton = new QPushButton(QStringLiteral("&ZIP Search"), this);
    // ZIP search starts disabled; InputCity enables it, and its handler acts only on city input.
    ZipSearchButton->setEnabled(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    for (QPushButton *b : {ListButton, ZipSearchButton, CancelButton, HelpButton})
        b->setAutoDefault(false);
    if (ctx_.showHelp)
        connect(HelpButton, &QPushButton::clicked, this, [this] { ctx_.showHelp(helpContext_); });
    else
        HelpButton->hide();

    auto *left = new QVBoxLayout;
    left->addWidget(PromptLabel);
    left->addWidget(Edit1);
    left->addWidget(AreaFoundLabel);
    left->addWidget(ListBox1, 1);
    auto *right = new QVBoxLayout;
    for (QPushButton *b : {OkButton, ListButton, ZipSearchButton, CancelButton, HelpButton})
        right->addWidget(b);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // The filter moves focus between edit and list with arrow and page keys, and places the caret
    // on the first focus after a show.
    Edit1->installEventFilter(this);
    ListBox1->installEventFilter(this);
    connect(Edit1, &QLineEdit::textEdited, this, &TInputCityForm::Edit1Search);
    connect(ListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TInputCityForm::ListMoved);
    connect(ListBox1, &QListView::clicked, this, &TInputCityForm::ListMoved);
    connect(ListBox1, &QListView::doubleClicked, this, &TInputCityForm::OkButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &TInputCityForm::OkButtonClick);
    connect(ListButton, &QPushButton::clicked, this, &TInputCityForm::ListButtonClick);
    connect(ZipSearchButton, &QPushButton::clicked, this, &TInputCityForm::ZipSearchButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TInputCityForm::reject);
    // Starting in the found state means an empty edit shows no warning.
    SetFoundLabel(true);
}

void TInputCityForm::setPrompt(const QString &text)
{
    PromptLabel->setText(text);
}

void TInputCityForm::setFirstKey(const QString &text)
{
    Edit1->setText(text);
}

int TInputCityForm::currentRow() const
{
    const QModelIndex i = ListBox1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Found uses the dialog's button colours; not found shows white on red with a message naming the
// area kind.
void TInputCityForm::SetFoundLabel(bool found)
{
    QPalette pal = AreaFoundLabel->palette();
    if (found) {
        AreaFoundLabel->setText(inpArea.Name() + QStringLiteral(" Found"));
        pal.setColor(QPalette::Window, palette().color(QPalette::Button));
        pal.setColor(QPalette::WindowText, palette().color(QPalette::ButtonText));
    } else {
        AreaFoundLabel->setText(QStringLiteral("No ") + inpArea.Name() + QStringLiteral(" Begins With These Letters"));
        pal.setColor(QPalette::Window, Qt::red);
        pal.setColor(QPalette::WindowText, Qt::white);
    }
    AreaFoundLabel->setPalette(pal);
}

// searching_ keeps ListMoved, fired by currentChanged, from overwriting the text being typed with
// the matched row's full text. Example: a match at row 10 scrolls to 7, leaving rows 7 to 9 above
// it; rows 0 to 2 scroll to the top.
void TInputCityForm::SelectRow(int row)
{
    const QModelIndex index = model_->index(row, 0);
    if (!index.isValid())
        return;
    searching_ = true;
    ListBox1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    searching_ = false;
    // The match becomes the fourth visible line, so the lines before it show.
    if (row > 2)
        ListBox1->verticalScrollBar()->setValue(row - 3);
    else
        ListBox1->verticalScrollBar()->setValue(0);
}

// An empty edit counts as found, so clearing it removes the warning; a failed search keeps the
// previous selection.
void TInputCityForm::Edit1Search()
{
    const QString text = Edit1->text();
    int row = -1;
    if (inpArea.FindArea(text, row, false)) {
        SetFoundLabel(true);
        SelectRow(row);
    } else {
        SetFoundLabel(text.isEmpty());
    }
}

void TInputCityForm::ListMoved()
{
    if (searching_)
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    Edit1->setText(inpArea.ItemText(row));
    SetFoundLabel(true);
}

// The first focus after a show goes to the edit itself, then the selection focus made is dropped,
// the caret moves to the end and the event is consumed. Down, End and PageDown in the edit move
// into the list, selecting the first row when none is current; Up, Home and PageUp on the list's
// first row, or with no row, go back to the edit with its text selected.
bool TInputCityForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::FocusIn && caretAfterShow_) {
        // Letters typed before the dialog opened stay, with the caret after them.
        caretAfterShow_ = false;
        Edit1->event(event);
        Edit1->deselect();
        Edit1->end(false);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (watched == Edit1 && (k == Qt::Key_PageDown || k == Qt::Key_End || k == Qt::Key_Down)) {
            ListBox1->setFocus();
            if (currentRow() < 0 && model_->rowCount() > 0)
                ListBox1->setCurrentIndex(model_->index(0, 0));
            return true;
        }
        if (watched == ListBox1 && (k == Qt::Key_PageUp || k == Qt::Key_Home || k == Qt::Key_Up)
            && currentRow() <= 0) {
            Edit1->setFocus();
            Edit1->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// caretAfterShow_ is set before focusing so the filter catches this focus-in. OK needs at least
// one item; a preset first key is searched as if typed, and if nothing is then current the first
// row is selected.
void TInputCityForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    caretAfterShow_ = true;
    Edit1->setFocus();
    OkButton->setEnabled(model_->rowCount() > 0);
    if (!Edit1->text().isEmpty()) {
        Edit1->setCursorPosition(int(Edit1->text().size()));
        Edit1Search();
    }
    if (currentRow() < 0 && model_->rowCount() > 0)
        SelectRow(0);
}

// Only a chosen city that is a user-defined average with areas missing from the database prompts,
// with Yes as default. After editing, the average is looked up by its name with the user-defined
// suffix and its stored record replaces the chosen one; if it is not found the old record stays.
void TInputCityForm::CheckAverageBeforeClose()
{
    auto *city = dynamic_cast<TInpCity *>(&inpArea);
    if (!city || !city->theCity.isUserDefined() || ctx_.raData->UserAve().AllAreasExist(city->theCity))
        return;
    const auto answer = ctx_.Messages().ask(
        QStringLiteral("This User-Defined Average contains areas that are no longer in the database and should be "
                       "edited before use.\n\nWould you like to edit this User-Defined Average now?"),
        false, TUserMessages::Answer::Yes);
    if (answer != TUserMessages::Answer::Yes)
        return;
    ctx_.editUserDefAverages(city->theCity.city.toUpper());
    // The average may have changed: take it as it is stored now.
    int idx = 0;
    if (ctx_.raData->FindCity(city->theCity.city + QStringLiteral(", User-Defined"), idx, false, true))
        city->theCity = ctx_.raData->CityRecFromIndex(idx, city->FBaseCity);
}

// Choose takes the current row, not the typed text. An EMovaraError from choosing or from the
// average check shows its message and keeps the dialog open.
void TInputCityForm::OkButtonClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The list's first line is only where the search starts: with no name
    // typed or picked, no area is chosen.
    if (Edit1->text().trimmed().isEmpty()) {
        ShowInformation(ctx_.Messages(), QStringLiteral("Please type an area's name or choose one from the list."));
        Edit1->setFocus();
        return;
    }
    try {
        inpArea.Choose(row);
        CheckAverageBeforeClose();
    } catch (const EMovaraError &e) {
        ShowError(ctx_.Messages(), e.message());
        return;
    }
    accept();
}

// A browser answering MrOk closes the dialog with fAreaEnteredOk set. Any other answer, an error
// included, returns to the dialog with the list reloaded, OK enabled by the new count and the edit
// searched again.
void TInputCityForm::ListButtonClick()
{
    int result = MrCancel;
    try {
        result = inpArea.GetAreaFromBrowser(this);
        if (result == MrOk)
            CheckAverageBeforeClose();
    } catch (const EMovaraError &e) {
        ShowError(ctx_.Messages(), e.message());
        result = MrCancel;
    }
    if (result == MrOk) {
        fAreaEnteredOk = true;
        accept();
        return;
    }
    // The browser may have added an average or refilled the index.
    model_->refresh();
    OkButton->setEnabled(model_->rowCount() > 0);
    Edit1->setFocus();
    Edit1Search();
}

// Only city input takes a ZIP search; a cancelled search or an index below 1 keeps the dialog
// open.
void TInputCityForm::ZipSearchButtonClick()
{
    auto *city = dynamic_cast<TInpCity *>(&inpArea);
    if (!city)
        return;
    int idx = -1;
    try {
        if (ZipSearch(this, ctx_, idx) != QDialog::Accepted || idx < 1)
            return;
        city->ChooseIndex(idx);
        CheckAverageBeforeClose();
    } catch (const EMovaraError &e) {
        ShowError(ctx_.Messages(), e.message());
        return;
    }
    fAreaEnteredOk = true;
    accept();
}

// --- entries ------------------------------------------------------------------

void WriteLastChosenArea(const QString &folder, const QString &displayName, bool isBaseCity)
{
    // Not the shared temporary folder: another user could plant the file there.
    const QString dir = folder.isEmpty() ? PrivateTempFolder() : folder;
    if (dir.isEmpty())
        return;
    QFile f(QDir(dir).filePath(QStringLiteral("kvocd.dat")));
    // ReadWrite keeps the existing contents, so writing one side leaves the other side's name; a
    // file that cannot be opened is skipped.
    if (!f.open(QIODevice::ReadWrite))
        return;
    // The file holds the two bytes MV, then a 51-byte slot for the base area at offset 2 and one
    // for the destination at 53, 104 bytes in all. A slot is a length byte and up to 50 Latin-1
    // characters, zero padded: "Paris" writes 5, the five letters and 45 zeros.
    QByteArray slot(51, '\0');
    const QByteArray name = displayName.left(50).toLatin1();
    slot[0] = char(name.size());
    slot.replace(1, name.size(), name);
    f.seek(0);
    f.write("MV", 2);
    if (f.size() < 104) {
        // A new file gets an empty name for the other side.
        f.seek(f.size());
        f.write(QByteArray(int(104 - f.size()), '\0'));
    }
    f.seek(isBaseCity ? 2 : 53);
    f.write(slot);
}

// Cancelling, or closing without a city, returns Rejected and leaves area untouched. With
// keepHousing each of mortgage, interest and term the user set on the previous record is copied to
// the new one with its user flag.
int InputCity(QWidget *parent, TAreaDialogContext &ctx, TCityDataRecord &area, const QString &side,
              const QString &firstKey, bool keepHousing, bool isBaseCity)
{
    TInpCity inp(ctx, isBaseCity);
    TInputCityForm form(parent, ctx, inp);
    const QString word = side.isEmpty() ? QString() : side + QLatin1Char(' ');
    form.setWindowTitle(QStringLiteral("Input ") + word + QStringLiteral("City"));
    form.setPrompt(QStringLiteral("Enter Beginning Letters of ") + word + QStringLiteral("City"));
    form.ZipSearchButton->setEnabled(true);
    form.setFirstKey(firstKey);
    const int result = form.exec();
    if (result != QDialog::Accepted || inp.theCity.isEmpty())
        return QDialog::Rejected;

    TCityDataRecord chosen = inp.theCity;
    if (keepHousing) {
        // The mortgage the user set stays with the household, not the area.
        using F = THouseUserRecord;
        const THouseUserRecord &prev = area.houseUser;
        if (prev.user[F::UserMort]) {
            chosen.houseUser.mort = prev.mort;
            chosen.houseUser.user[F::UserMort] = true;
        }
        if (prev.user[F::UserIntr]) {
            chosen.houseUser.intr = prev.intr;
            chosen.houseUser.user[F::UserIntr] = true;
        }
        if (prev.user[F::UserTerm]) {
            chosen.houseUser.term = prev.term;
            chosen.houseUser.user[F::UserTerm] = true;
        }
    }
    area = chosen;
    // The name is cut to 50 characters, the room in a slot.
    const QString name = ctx.raData->Cities().AreaString(area.city, area.cntryIdx, area.stateIdx, 50, false);
    WriteLastChosenArea(ctx.tempDir, name, isBaseCity);
    return QDialog::Accepted;
}

namespace {

// Shared by county and state input: result is set only when an area number of 1 or more was
// chosen, and is untouched otherwise.
int RunAreaInput(QWidget *parent, TAreaDialogContext &ctx, TInpArea &inp, const QString &caption,
                 const QString &prompt, int &result)
{
    TInputCityForm form(parent, ctx, inp);
    form.setWindowTitle(caption);
    form.setPrompt(prompt);
    if (form.exec() != QDialog::Accepted || inp.theArea < 1)
        return QDialog::Rejected;
    result = inp.theArea;
    return QDialog::Accepted;
}

} // namespace

int InputCounty(QWidget *parent, TAreaDialogContext &ctx, int &county)
{
    TInpCounty inp(ctx);
    return RunAreaInput(parent, ctx, inp, QStringLiteral("Input New County"),
                        QStringLiteral("Enter Beginning Letters of County"), county);
}

int InputState(QWidget *parent, TAreaDialogContext &ctx, int &state)
{
    TInpState inp(ctx);
    return RunAreaInput(parent, ctx, inp, QStringLiteral("Input New State"),
                        QStringLiteral("Enter Beginning Letters of State"), state);
}

int InputCountry(QWidget *parent, TAreaDialogContext &ctx, int &country, bool currency)
{
    TInpCountry inp(ctx);
    TInputCityForm form(parent, ctx, inp);
    form.setWindowTitle(currency ? QStringLiteral("Input New Currency") : QStringLiteral("Input Country"));
    form.setPrompt(currency ? QStringLiteral("Enter Beginning Letters of New Currency's Country")
                            : QStringLiteral("Enter Beginning Letters of Country"));
    // Currency input uses its own help context and disables Browse, so the country is typed or
    // picked from the list.
    if (currency) {
        form.setHelpContext(10305);
        form.ListButton->setEnabled(false);
    }
    if (form.exec() != QDialog::Accepted || inp.theArea < 1)
        return QDialog::Rejected;
    country = inp.theArea;
    return QDialog::Accepted;
}
