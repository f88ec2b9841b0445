/*
 * Builds and runs the postal code search dialog: the user types a code, the table file looks it
 * up, and the matching record's area code is mapped to an index position in the city list. A found
 * area is shown with its post office city in a one-row grid, and only then is OK enabled and made
 * the default button. ZipSearch locates the library folder, fills the city index, runs the form,
 * and hands back the index only when the dialog was accepted with an index of 1 or more.
 */
#include "areas/ui/zipsearch.h"

#include "areas/postalcode.h"
#include "areas/areadatabase.h"
#include "areas/states.h"
#include "areas/ui/areadialogcontext.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/progdir.h"
#include "base/search.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TZipSearchForm::TZipSearchForm(QWidget *parent, TAreaDialogContext &ctx, const QString &tablePath)
    : QDialog(parent), ctx_(ctx), table_(tablePath)
{
    setWindowTitle(QStringLiteral("ZIP Code Search (for U.S., Canada and U.K. only)"));
    setObjectName(QStringLiteral("ZipSearchForm"));
    auto *prompt = new QLabel(QStringLiteral("&ZIP or Postal Code:"), this);
    ZipEdit = new QLineEdit(this);
    ZipEdit->setObjectName(QStringLiteral("ZipEdit"));
    ZipEdit->setMaxLength(11);
    prompt->setBuddy(ZipEdit);
    // Postal codes are kept in capitals.
    connect(ZipEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        // setText moves the cursor to the end, so its position is saved and put back; a key typed
        // in the middle of the code keeps the cursor where it was.
        const int pos = ZipEdit->cursorPosition();
        ZipEdit->setText(text.toUpper());
        ZipEdit->setCursorPosition(pos);
        SearchButton->setDefault(true);   // Enter searches again after a change
    });
    SearchButton = new QPushButton(QStringLiteral("&Search"), this);
    SearchButton->setDefault(true);

    // The single row's two items are made here, so ShowResult always finds item(0,0) and
    // item(0,1); the fixed height fits the header and that one row.
    Grid = new QTableWidget(1, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("KVO Closest Matching Area"), QStringLiteral("Post Office City Name")});
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setFocusPolicy(Qt::NoFocus);
    Grid->setMinimumWidth(560);
    Grid->setFixedHeight(Grid->horizontalHeader()->sizeHint().height() + Grid->verticalHeader()->defaultSectionSize() + 4);
    for (int c = 0; c < 2; ++c)
        Grid->setItem(0, c, new QTableWidgetItem);

    lblCanadianMessage = new QLabel(
        QStringLiteral("Note: a Canadian postal code is matched to the closest area in the database, "
                       "which may lie some distance from the post office."), this);
    lblCanadianMessage->setWordWrap(true);
    lblCanadianMessage->hide();

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setEnabled(false);
    // Not auto-default, so a button that gains focus does not take Enter away from Search; OK
    // becomes the default only after a successful search.
    OkButton->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setAutoDefault(false);
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    HelpButton->setAutoDefault(false);
    if (ctx_.showHelp)
        connect(HelpButton, &QPushButton::clicked, this, [this] { ctx_.showHelp(HelpContext); });
    else
        HelpButton->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(prompt);
    top->addWidget(ZipEdit, 1);
    top->addWidget(SearchButton);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : {OkButton, CancelButton, HelpButton})
        row->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Grid);
    layout->addWidget(lblCanadianMessage);
    layout->addLayout(row);

    // Errors raised by the search are shown as messages instead of leaving the slot.
    connect(SearchButton, &QPushButton::clicked, this, [this] {
        try {
            SearchButtonClick();
        } catch (const EMovaraError &e) {
            ShowError(ctx_.Messages(), e.message());
        }
    });
    connect(OkButton, &QPushButton::clicked, this, &TZipSearchForm::accept);
    connect(CancelButton, &QPushButton::clicked, this, &TZipSearchForm::reject);
    ZipEdit->setFocus();
}

void TZipSearchForm::ShowResult(const QString &area, const QString &poCity)
{
    Grid->item(0, 0)->setText(area);
    Grid->item(0, 1)->setText(poCity);
}

void TZipSearchForm::SearchButtonClick()
{
    const QString text = ZipEdit->text().trimmed();
    if (text.isEmpty()) {
        ShowInformation(ctx_.Messages(), QStringLiteral("Please enter a Zip Code"));
        ZipEdit->setFocus();
        return;
    }
    lblCanadianMessage->hide();
    QString zip = text;
    // Spaces are dropped before the lookup, so a code typed as "AB1 2CD" is searched as "AB12CD".
    zip.remove(QLatin1Char(' '));
    // The previous result is cleared before the lookup, so a failed search leaves no area that OK
    // could accept.
    AreaIndex = -1;
    OkButton->setEnabled(false);
    ShowResult(QString(), QString());
    if (!table_.Search(zip, FRec)) {
        ShowInformation(ctx_.Messages(), QStringLiteral("ZIP Code not found."));
        ZipEdit->setFocus();
        return;
    }
    TRaData &db = *ctx_.raData;
    // The record holds an area code, not a name; a code missing from the loaded city list gives a
    // negative index.
    const int idx = db.Cities().FindKvoNum(FRec.kvoCityCode);
    if (idx < 0) {
        ShowInformation(ctx_.Messages(), QStringLiteral("KVO Closest Matching Area is not available.  Please see Options menu."));
        ZipEdit->setFocus();
        return;
    }
    ShowResult(db.Cities().AreaNameFromIndex(idx),
               FRec.poCity + QStringLiteral(", ") + db.States().ExpandAbbrev(FRec.poState));
    AreaIndex = idx;
    OkButton->setEnabled(true);
    OkButton->setDefault(true);
    OkButton->setFocus();
    // The note shows only for an area that IsCanada reports as Canadian, and it stays hidden after
    // any failed search because it was hidden at the start.
    lblCanadianMessage->setVisible(db.IsCanada(idx));
}

int ZipSearch(QWidget *parent, TAreaDialogContext &ctx, int &areaIndex)
{
    // Without a locateLibrary callback, or when it gives an empty folder, no dialog is shown and
    // the result is Rejected.
    const QString folder = ctx.locateLibrary ? ctx.locateLibrary() : QString();
    if (folder.isEmpty())
        return QDialog::Rejected;
    try {
        ctx.raData->Cities().FillIndex();
    } catch (const EMovaraError &) {
        // An overflow leaves the first areas indexed, as at start.
    }
    try {
        TZipSearchForm form(parent, ctx, TZipTable::PathIn(folder));
        const int result = form.exec();
        // An index below 1 is not taken as a choice: areaIndex keeps its value and Rejected comes
        // back even when OK closed the dialog; Cancel after a successful search also gives
        // Rejected.
        if (result == QDialog::Accepted && form.AreaIndex >= 1)
            areaIndex = form.AreaIndex;
        return form.AreaIndex >= 1 ? result : QDialog::Rejected;
    } catch (const EMovaraError &e) {
        ShowError(ctx.Messages(), e.message());
        return QDialog::Rejected;
    }
}
