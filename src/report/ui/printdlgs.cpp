/*
 * Builds the two print dialogs on a shared base. TPrintDlgBase holds the printer, the context and
 * the printer-name label. Its AddButtons makes the column of OK, Personalize, Setup, Cancel and
 * Help. Each derived constructor lays out its own side around PrinterLab, which the base
 * constructor has already created, then appends AddButtons(). ShowGenPrintDlg only reports whether
 * OK was pressed. ShowTwoCityPrintDlg passes the five check boxes to a callback.
 */
#include "report/ui/printdlgs.h"

#include "report/reportcontext.h"
#include "report/ui/personalize.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Both dialogs use this Help topic. The helpContext given to the base constructor is stored only
// as a widget property.
constexpr int PrintHelpTopic = 10385;

QString PrinterCaption(const QPrinter &p)
{
    // An empty printer name shows a placeholder, so the label is never blank.
    return p.printerName().isEmpty() ? QStringLiteral("(no printer)") : p.printerName();
}
} // namespace

TPrintDlgBase::TPrintDlgBase(QPrinter &printer, TReportContext &context, int helpContext, QWidget *parent)
    : QDialog(parent), fPrinter(printer), fContext(context)
{
    setWindowTitle(QStringLiteral("Print"));
    setProperty("helpContext", helpContext);
    PrinterLab = new QLabel(PrinterCaption(printer), this);
    PrinterLab->setObjectName(QStringLiteral("PrinterLab"));
}

QWidget *TPrintDlgBase::AddButtons()
{
    auto *box = new QWidget(this);
    auto *l = new QVBoxLayout(box);
    auto add = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, box);
        b->setObjectName(QLatin1String(name));
        l->addWidget(b);
        return b;
    };
    Okbtn = add("Okbtn", QStringLiteral("OK"));
    PersonalizeButton = add("PersonalizeButton", QStringLiteral("&Personalize"));
    SetupButton = add("SetupButton", QStringLiteral("&Setup..."));
    Cancelbtn = add("Cancelbtn", QStringLiteral("Cancel"));
    HelpButton = add("HelpButton", QStringLiteral("&Help"));
    l->addStretch();
    // OK is the default button, so Enter accepts the dialog.
    Okbtn->setDefault(true);
    connect(Okbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SetupButton, &QPushButton::clicked, this, [this] { SetupButtonClick(); });
    // Personalize opens modally over this dialog and writes straight into the context's entries;
    // it does not affect this dialog's result.
    connect(PersonalizeButton, &QPushButton::clicked, this, [this] { PersonalizeReport(fContext, this); });
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        if (fContext.showHelp)
            fContext.showHelp(PrintHelpTopic);
    });
    return box;
}

void TPrintDlgBase::SetupButtonClick()
{
    // Setup edits the shared printer object itself.
    QPrintDialog dlg(&fPrinter, this);
    dlg.setWindowTitle(QStringLiteral("Print Setup"));
    dlg.exec();
    // The label is refreshed whatever the setup dialog returned, so it always names fPrinter's
    // current printer.
    PrinterLab->setText(PrinterCaption(fPrinter));
}

TPrintDlg::TPrintDlg(QPrinter &printer, TReportContext &context, bool housingEnabled, bool userDefEnabled, QWidget *parent)
    : TPrintDlgBase(printer, context, 68, parent)
{
    setObjectName(QStringLiteral("PrintDlg"));
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Printer:"), this));
    row->addWidget(PrinterLab, 1);
    left->addLayout(row);
    auto *group = new QGroupBox(QStringLiteral("Print"), this);
    auto *g = new QVBoxLayout(group);
    auto add = [&](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, group);
        c->setObjectName(QLatin1String(name));
        g->addWidget(c);
        return c;
    };
    ReportCb = add("ReportCb", QStringLiteral("Cost-Of-Living Report"));
    ExplanationCb = add("ExplanationCb", QStringLiteral("Methodology"));
    HousingCb = add("HousingCb", QStringLiteral("Housing Assumptions"));
    UserDefCb = add("UserDefCb", QStringLiteral("User Defined City List"));
    ScreenCb = add("ScreenCb", QStringLiteral("Screen Snapshot"));
    // Only the main report starts checked; the other boxes start unchecked.
    ReportCb->setChecked(true);
    // A disabled box cannot be ticked. ShowTwoCityPrintDlg also ignores its state.
    HousingCb->setEnabled(housingEnabled);
    UserDefCb->setEnabled(userDefEnabled);
    left->addWidget(group);
    main->addLayout(left, 1);
    main->addWidget(AddButtons());
}

TGenPrintDlg::TGenPrintDlg(QPrinter &printer, TReportContext &context, QWidget *parent)
    : TPrintDlgBase(printer, context, 63, parent)
{
    setObjectName(QStringLiteral("GenPrintDlg"));
    auto *main = new QHBoxLayout(this);
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto *row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("Printer:"), panel));
    row->addWidget(PrinterLab, 1);
    // AlignTop keeps the printer panel at the top beside the taller button column.
    main->addWidget(panel, 1, Qt::AlignTop);
    main->addWidget(AddButtons());
}

bool ShowGenPrintDlg(QPrinter &printer, TReportContext &context, QWidget *parent)
{
    TGenPrintDlg dlg(printer, context, parent);
    return dlg.exec() == QDialog::Accepted;
}

void ShowTwoCityPrintDlg(QPrinter &printer, TReportContext &context, bool housingEnabled, bool userDefEnabled,
                         const TTwoCityPrint &printTwoCityReports, QWidget *parent)
{
    TPrintDlg dlg(printer, context, housingEnabled, userDefEnabled, parent);
    // The callback runs only on OK and only if it is set. The housing and user-defined choices
    // count only when their boxes are enabled; for example, a disabled HousingCb yields false.
    if (dlg.exec() == QDialog::Accepted && printTwoCityReports)
        printTwoCityReports(dlg.ReportCb->isChecked(), dlg.ExplanationCb->isChecked(),
                            dlg.HousingCb->isEnabled() && dlg.HousingCb->isChecked(),
                            dlg.UserDefCb->isEnabled() && dlg.UserDefCb->isChecked(), dlg.ScreenCb->isChecked());
}
