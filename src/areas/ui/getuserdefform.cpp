/*
 * Builds and checks the dialog that names a new or restored user-defined average. OK first
 * requires a writable database folder that is not on an optical disc, rejecting the dialog
 * otherwise, then checks the trimmed name with userave::NameProblem and keeps the dialog open,
 * focused on the edit, while a problem is reported.
 */
#include "areas/ui/getuserdefform.h"

#include "areas/averagerules.h"
#include "areas/areadatabase.h"
#include "areas/ui/areadialogcontext.h"
#include "base/fileutil.h"
#include "base/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace {

// Compares the lowered file system type of the volume holding folder with the two optical disc
// types.
bool OnOpticalDisc(const QString &folder)
{
    const QByteArray type = QStorageInfo(folder).fileSystemType().toLower();
    return type == "iso9660" || type == "udf";
}

} // namespace

TGetUserDefForm::TGetUserDefForm(QWidget *parent, TAreaDialogContext &ctx, int maxLength)
    : QDialog(parent), ctx_(ctx)
{
    setWindowTitle(QStringLiteral("Create User-Defined Average"));
    setObjectName(QStringLiteral("GetUserDefForm"));
    Label1 = new QLabel(QStringLiteral("Please Enter a Name For the New User-Defined Average"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(maxLength);
    Label1->setBuddy(Edit1);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    // Only OK is a default button, so Enter in the edit runs the name check.
    for (QPushButton *b : {CancelButton, HelpButton})
        b->setAutoDefault(false);
    if (ctx_.showHelp)
        connect(HelpButton, &QPushButton::clicked, this, [this] { ctx_.showHelp(HelpContext); });
    else
        HelpButton->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : {OkButton, CancelButton, HelpButton})
        row->addWidget(b);
    layout->addLayout(row);
    // SetFixedSize gives the dialog its layout's size hint and keeps it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OkButton, &QPushButton::clicked, this, &TGetUserDefForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TGetUserDefForm::reject);
}

QString TGetUserDefForm::name() const
{
    return Edit1->text().trimmed();
}

QString TGetUserDefForm::NameProblem(const QString &name) const
{
    // Without a loaded database no name is rejected.
    if (!ctx_.raData)
        return QString();
    return userave::NameProblem(*ctx_.raData, name, Edit1->maxLength());
}

void TGetUserDefForm::SetRestoreMode()
{
    setWindowTitle(QStringLiteral("Restore User-Defined Average"));
    Label1->setText(QStringLiteral("Please Enter a Name For the Restored User-Defined Average"));
}

void TGetUserDefForm::OkButtonClick()
{
    const QString folder = ctx_.raData ? ctx_.raData->Dir() : QString();
    // A missing database gives an empty folder, checked like any other. The dialog is rejected,
    // not kept open, since no name would change the result.
    if (OnOpticalDisc(folder) || !FolderWritable(folder)) {
        ShowError(ctx_.Messages(), QStringLiteral("To create a user-defined average, you must install this program to a disk drive.\n"
                                 "See the \"To Install | Install/Update Lumora\" option on the main screen of the Lumora."));
        reject();
        return;
    }
    const QString problem = NameProblem(name());
    if (!problem.isEmpty()) {
        ShowInformation(ctx_.Messages(), problem);
        Edit1->setFocus();
        return;
    }
    accept();
}
