// The e-mail and export window as the screens open it.

#include "fakevault.h"

#include "base/settings.h"
#include "common/recordingmessages.h"
#include "common/widgettest.h"
#include "email/ui/accountdlg.h"
#include "email/ui/emailfiles.h"
#include "email/ui/emailform.h"
#include "mailhandler.h"
#include "base/ui/pdfview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Draws each page's label, the title plus " page N", centred in the top quarter of the page.
// newPage runs only before the second and later pages, so pages is the exact count the preview
// test expects for the two-page report. The painter finishes the file when it leaves scope.
void writePdf(const QString &path, const QString &title, int pages)
{
    QPdfWriter writer(path);
    QPainter p(&writer);
    QFont f = p.font();
    f.setPointSize(24);
    p.setFont(f);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        p.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignCenter,
                   title + QStringLiteral(" page %1").arg(i + 1));
    }
}

// Returns an empty array when the file can't be opened, so comparing a missing copy with a
// generated PDF's non-empty bytes fails instead of passing.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The window's attachment boxes follow this order: index 0 is the report, 1 the graph, 2 the pie
// charts and 5 the methodology, which is how the tests below address boxes by number.
const QStringList TwoCityFiles{"MVCOLReport.pdf",          "MVColGraph.pdf",          "MVPieChart.pdf",
                               "MVHousingAssumptions.pdf", "MVUserDefinedCities.pdf", "MVMethod.pdf"};

}  // namespace

// All tests share one temporary folder holding the redirected settings, the program folder and the
// account save folder, removed when the object is destroyed.
class TestWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp_;
    // Ends with a slash, so file names are appended by plain concatenation.
    QString prog_;

    // Each test calls this first because the window deletes the generated reports when it closes;
    // rewriting the kept methodology file does no harm.
    void writeTwoCityFiles()
    {
        writePdf(prog_ + QStringLiteral("MVCOLReport.pdf"), QStringLiteral("Cost-of-living report"), 2);
        writePdf(prog_ + QStringLiteral("MVPieChart.pdf"), QStringLiteral("Pie charts"), 1);
        writePdf(prog_ + QStringLiteral("MVMethod.pdf"), QStringLiteral("Methodology"), 1);
        // The graph file is removed so its box starts disabled; the housing and user-defined city
        // files are never written, so their boxes have no file either.
        QFile::remove(prog_ + QStringLiteral("MVColGraph.pdf"));
    }

    TStoreSearch storeSearch(bool withAccount)
    {
        TStoreSearch s;
        s.saveFolder = tmp_.filePath(QStringLiteral("LM/"));
        s.programDir = prog_;
        s.exeBaseName = QStringLiteral("kvomvwin");
        QDir(s.saveFolder).removeRecursively();
        if (withAccount) {
            TAccountStore store(s);
            TEmailAccount a;
            a.displayName = QStringLiteral("Jane Smith");
            a.email = QStringLiteral("jane@example.org");
            a.server = QStringLiteral("smtp.example.org");
            a.isDefault = true;
            store.accounts = {a};
            store.Save();
        }
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        // Both settings scopes point into the temporary folder, so no test reads or writes the
        // machine's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tmp_.filePath(QStringLiteral("settings")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, tmp_.filePath(QStringLiteral("system")));
        prog_ = tmp_.filePath(QStringLiteral("prog/"));
        QDir().mkpath(prog_);
    }

    // Export: one folder question for the set, byte-equal copies named after
    // the reports, the generated files gone afterwards and the methodology
    // document kept.
    void exportCopiesAndCleansUp()
    {
        writeTwoCityFiles();
        const QString out = tmp_.filePath(QStringLiteral("out/"));
        QDir().mkpath(out);
        TRecordingMessages messages;
        TEmailEnvironment env;
        env.programDir = prog_;
        env.messages = &messages;
        QStringList opened;
        int folderQuestions = 0;
        // Counts calls, so the test can prove the folder is asked for once for the whole set and
        // not once per file.
        env.askExportFolder = [&] {
            ++folderQuestions;
            return out;
        };
        env.openFolder = [&](const QString &file) { opened << file; };
        TEmailChoices choices;
        env.choices = &choices;
        QString caption, title;
        // Runs while the window is showing; what the test needs is copied into outer variables and
        // compared only after EmailFiles returns.
        env.whenShown = [&](TfrmBaseEmail *w) {
            // A failed check inside returns early: the window closes anyway.
            const auto closeAnyway = qScopeGuard([w] { w->reject(); });
            title = w->windowTitle();
            QVERIFY(!w->AttachmentCheckBox(1)->isEnabled());  // no graph file
            QVERIFY(w->AttachmentCheckBox(0)->isChecked());
            // Checking methodology and then pies gives three tabs, and the tab of the box just
            // checked becomes the current one.
            w->AttachmentCheckBox(5)->click();  // methodology
            w->AttachmentCheckBox(2)->click();  // pies
            QCOMPARE(w->TabControl1->count(), 3);
            QCOMPARE(w->TabControl1->tabText(w->TabControl1->currentIndex()), QStringLiteral("Pie Charts"));
            // Unchecking the last tab's box selects the one before it.
            w->AttachmentCheckBox(2)->click();
            QCOMPARE(w->TabControl1->tabText(w->TabControl1->currentIndex()), QStringLiteral("Methodology"));
            // Read after pies were unchecked, so the size covers only the report and methodology;
            // it is compared below with the byte total divided by 1,024 in integers, so 3,000
            // bytes would read "Exports (2 kb)".
            caption = w->SizeCaption();
            w->resize(700, 560);
            QTest::qWait(300);  // the viewer renders its pages in the background
            SaveScreenshot(w, QStringLiteral("email"), QStringLiteral("export"));
            // Enter exports: Export is the window's default button.
            QVERIFY(w->btnSendEmail->isDefault());
            QTest::keyClick(w, Qt::Key_Return);
            w->btnClose->click();
        };
        // Sizes and bytes are read before EmailFiles because it deletes the generated report and
        // pies afterwards.
        const qint64 total = QFileInfo(prog_ + QStringLiteral("MVCOLReport.pdf")).size()
            + QFileInfo(prog_ + QStringLiteral("MVMethod.pdf")).size();
        const QByteArray report = bytesOf(prog_ + QStringLiteral("MVCOLReport.pdf"));
        const QByteArray method = bytesOf(prog_ + QStringLiteral("MVMethod.pdf"));
        // With the fourth argument true the window opens for export, as the title check below
        // shows; the SMTP and desktop tests pass false to get the compose window.
        EmailFiles(env, TwoCityFiles, TEmailForm::TwoCity, true, false);

        QCOMPARE(title, QStringLiteral("Export to PDF"));
        QCOMPARE(caption, QStringLiteral("Exports (%1 kb)").arg(total / 1024));
        QCOMPARE(folderQuestions, 1);
        // Copies are named after the report titles, not the MV file names, and must match the
        // originals byte for byte.
        QCOMPARE(bytesOf(out + QStringLiteral("Cost-Of-Living Report.pdf")), report);
        QCOMPARE(bytesOf(out + QStringLiteral("Methodology.pdf")), method);
        QCOMPARE(messages.asked.size(), 1);
        // The only question is the completion notice, built with \r line breaks.
        QVERIFY(messages.asked[0].startsWith(QStringLiteral("Export complete.\r\r")));
        // openFolder is handed the methodology copy and nothing else.
        QCOMPARE(opened, QStringList{out + QStringLiteral("Methodology.pdf")});
        // The generated report and pies are deleted although the pies were not exported, while the
        // methodology file survives.
        QVERIFY(!QFile::exists(prog_ + QStringLiteral("MVCOLReport.pdf")));
        QVERIFY(!QFile::exists(prog_ + QStringLiteral("MVPieChart.pdf")));
        QVERIFY(QFile::exists(prog_ + QStringLiteral("MVMethod.pdf")));
        // The choices are remembered for the next window of the run.
        QCOMPARE(choices.checks[TEmailForm::TwoCity], (QList<bool>{true, false, false, false, false, true}));
    }

    // The preview comes from the PDF module, made with the window; without
    // the module the window says so and exports all the same.
    void previewThroughModule_data()
    {
        QTest::addColumn<bool>("moduleThere");
        QTest::newRow("module") << true;
        QTest::newRow("module missing") << false;
    }
    void previewThroughModule()
    {
        QFETCH(bool, moduleThere);
        writeTwoCityFiles();
        QTemporaryDir empty;
        const QString out = tmp_.filePath(QStringLiteral("preview-out/"));
        QDir().mkpath(out);
        TRecordingMessages messages;
        TEmailEnvironment env;
        env.programDir = prog_;
        env.messages = &messages;
        // Pointing the module search at an empty folder makes the PDF module absent; when
        // moduleThere is true the default location is kept.
        if (!moduleThere)
            env.modulesFolder = empty.path();
        env.askExportFolder = [&] { return out; };
        env.openFolder = [](const QString &) {};
        int pages = -1;
        QString notice;
        env.whenShown = [&](TfrmBaseEmail *w) {
            const auto closeAnyway = qScopeGuard([w] { w->reject(); });
            // Unchecks every box, so clicking the report afterwards makes it the only document
            // shown, whatever started checked.
            for (QCheckBox *box : w->AttachmentBoxes) {
                if (box->isChecked())
                    box->click();
            }
            w->AttachmentCheckBox(0)->click();  // the two-page report
            // PreviewPDF is null without the module, so -1 records that no viewer was made.
            pages = w->PreviewPDF ? w->PreviewPDF->pageCount() : -1;
            notice = w->PreviewMessage ? w->PreviewMessage->text() : QString();
            // Export still runs without the module; the copy comparison after EmailFiles proves
            // it.
            w->btnSendEmail->click();
        };
        const QByteArray report = bytesOf(prog_ + QStringLiteral("MVCOLReport.pdf"));
        EmailFiles(env, TwoCityFiles, TEmailForm::TwoCity, true, false);
        if (moduleThere) {
            QCOMPARE(pages, 2);
            QVERIFY(notice.isEmpty());
        } else {
            QCOMPARE(pages, -1);
            QVERIFY2(notice.contains(QStringLiteral("PDF viewer module is not installed")), qPrintable(notice));
            // The notice names the searched folder with native separators, so the user can see
            // where the module was looked for.
            QVERIFY2(notice.contains(QDir::toNativeSeparators(empty.path())), qPrintable(notice));
        }
        QCOMPARE(bytesOf(out + QStringLiteral("Cost-Of-Living Report.pdf")), report);
    }

    // Files of the set already in the folder: one question names them all;
    // Yes replaces them and writes the rest, No leaves the folder as it was.
    void existingFilesAskedOnce_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace") << true;
        QTest::newRow("keep") << false;
    }
    void existingFilesAskedOnce()
    {
        QFETCH(bool, replace);
        writeTwoCityFiles();
        QTemporaryDir out;
        const QByteArray old("old copy");
        // Two of the three files to be exported already exist with short dummy contents; the pies
        // copy doesn't.
        for (const char *name : {"Cost-Of-Living Report.pdf", "Methodology.pdf"}) {
            QFile f(out.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        TRecordingMessages messages;
        // The first question gets this answer, and replace decides whether the export goes on.
        messages.answers = {replace ? TRecordingMessages::Answer::Yes : TRecordingMessages::Answer::No};
        TEmailEnvironment env;
        env.programDir = prog_;
        env.messages = &messages;
        env.askExportFolder = [&] { return out.path(); };
        env.openFolder = [](const QString &) {};
        env.whenShown = [&](TfrmBaseEmail *w) {
            const auto closeAnyway = qScopeGuard([w] { w->reject(); });
            // Together with the report, checked from the start, this makes three exports.
            w->AttachmentCheckBox(2)->click();  // pies
            w->AttachmentCheckBox(5)->click();  // methodology
            QCOMPARE(w->TabControl1->count(), 3);
            w->btnSendEmail->click();
        };
        const QByteArray report = bytesOf(prog_ + QStringLiteral("MVCOLReport.pdf"));
        const QByteArray pies = bytesOf(prog_ + QStringLiteral("MVPieChart.pdf"));
        const QByteArray method = bytesOf(prog_ + QStringLiteral("MVMethod.pdf"));
        EmailFiles(env, TwoCityFiles, TEmailForm::TwoCity, true, false);

        QVERIFY(!messages.asked.isEmpty());
        const QString question = messages.asked[0];
        QVERIFY2(question.startsWith(QStringLiteral("These files already exist in ")), qPrintable(question));
        // The question lists only the clashing files, separated by \r; Pie Charts, not yet in the
        // folder, is left out.
        QVERIFY(question.contains(QStringLiteral("\rCost-Of-Living Report.pdf\rMethodology.pdf\r")));
        QVERIFY(!question.contains(QStringLiteral("Pie Charts")));
        QCOMPARE(messages.asked.size(), replace ? 2 : 1);  // then "Export complete."
        QCOMPARE(bytesOf(out.filePath(QStringLiteral("Cost-Of-Living Report.pdf"))), replace ? report : old);
        QCOMPARE(bytesOf(out.filePath(QStringLiteral("Methodology.pdf"))), replace ? method : old);
        // On No nothing is written, not even the pies copy that clashed with nothing.
        QCOMPARE(QFile::exists(out.filePath(QStringLiteral("Pie Charts.pdf"))), replace);
        if (replace)
            QCOMPARE(bytesOf(out.filePath(QStringLiteral("Pie Charts.pdf"))), pies);
    }

    // Nothing chosen: the export says so; the folder dialog cancelled: no
    // "Export complete." question.
    void exportNothing()
    {
        writeTwoCityFiles();
        TRecordingMessages messages;
        TEmailEnvironment env;
        env.programDir = prog_;
        env.messages = &messages;
        // An empty folder name acts as a cancelled folder dialog.
        env.askExportFolder = [] { return QString(); };
        env.whenShown = [&](TfrmBaseEmail *w) {
            const auto closeAnyway = qScopeGuard([w] { w->reject(); });
            for (QCheckBox *box : w->AttachmentBoxes) {
                if (box->isChecked())
                    box->click();
            }
            QCOMPARE(w->SizeCaption(), QStringLiteral("Exports (0 kb)"));
            // Export with nothing checked shows a message and does not ask for a folder.
            w->btnSendEmail->click();
            w->AttachmentCheckBox(0)->click();
            // With the report checked, the export asks for the folder, gets the empty name and
            // stops without "Export complete.".
            w->btnSendEmail->click();
            w->reject();
        };
        EmailFiles(env, TwoCityFiles, TEmailForm::TwoCity, true, false);
        // Exactly one message, so the cancelled second export showed nothing.
        QCOMPARE(messages.shown, QStringList{"Please select an export first."});
        QVERIFY(messages.asked.isEmpty());
    }

    // The SMTP compose window: the From list, the recipient check, the
    // support address boxes, and the picture of it.
    void smtpCompose()
    {
        writeTwoCityFiles();
        TRecordingMessages messages;
        TFakeVault vault;
        TEmailEnvironment env;
        env.programDir = prog_;
        env.messages = &messages;
        // SMTP needs an account: storeSearch(true) saves one, and the fake vault is handed in with
        // it.
        env.transport = settings::TMailTransport::Smtp;
        env.storeSearch = storeSearch(true);
        env.vault = &vault;
        bool smtpPage = false;
        QString from, to;
        env.whenShown = [&](TfrmBaseEmail *w) {
            const auto closeAnyway = qScopeGuard([w] { w->reject(); });
            // The SMTP page must be current and the tab at index 0 hidden.
            smtpPage = w->PageControl1->currentWidget() == w->tsSMTP && !w->PageControl1->isTabVisible(0);
            from = w->cbFrom->currentText();
            // Send with an empty recipient shows the recipient message instead of sending.
            w->btnSendEmail->click();
            // This box fills the recipient with the data manager address, compared after the run.
            w->cbDataManager2->click();
            to = w->Recipient->text();
            w->MessageSubject->setText(QStringLiteral("Cost of living: Boston and Oslo"));
            w->MessageText->setPlainText(QStringLiteral("The comparison is attached."));
            QTest::qWait(50);
            SaveScreenshot(w, QStringLiteral("email"), QStringLiteral("compose-smtp"));
            w->PageControl1->setCurrentWidget(w->tsPreview);
            QTest::qWait(50);
            SaveScreenshot(w, QStringLiteral("email"), QStringLiteral("compose-preview"));
            w->reject();
        };
        EmailFiles(env, TwoCityFiles, TEmailForm::TwoCity, false, false);
        QVERIFY(smtpPage);
        QCOMPARE(from, QStringLiteral("Jane Smith (jane@example.org)"));
        QCOMPARE(messages.shown, QStringList{"Please enter a valid recipient E-Mail address"});
        QCOMPARE(to, settings::DataManagerAddress.get());
        // The window closed without sending, yet the generated report is removed and the
        // methodology kept.
        QVERIFY(!QFile::exists(prog_ + QStringLiteral("MVCOLReport.pdf")));
        QVERIFY(QFile::exists(prog_ + QStringLiteral("MVMethod.pdf")));
        QVERIFY(QFile::exists(tmp_.filePath(QStringLiteral("LM/info.ema"))));
    }

    // The installation variant: the support address preset, the logs in the
    // size shown, the report deleted afterwards and the logs kept.
    void installationInfo()
    {
        const QString report = tmp_.filePath(QStringLiteral("InstallationInfo.pdf"));
        writePdf(report, QStringLiteral("Installation"), 1);
        const QString log = tmp_.filePath(QStringLiteral("FileRegLog.txt"));
        {
            QFile f(log);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 300 KB of log text, so the caption check below only looks at the leading "30" of the
            // size.
            f.write(QByteArray(300 * 1024, 'x'));
        }
        TRecordingMessages messages;
        TFakeVault vault;
        TEmailEnvironment env;
        env.programDir = prog_;
        env.messages = &messages;
        env.transport = settings::TMailTransport::Smtp;
        env.storeSearch = storeSearch(true);
        env.vault = &vault;
        QString to, caption, title, subject;
        env.whenShown = [&](TfrmBaseEmail *w) {
            const auto closeAnyway = qScopeGuard([w] { w->reject(); });
            to = w->Recipient->text();
            caption = w->SizeCaption();
            title = w->windowTitle();
            subject = w->MessageSubject->text();
            w->reject();
        };
        // The report path, the list of log files, then the subject and the body text.
        EmailInstallationInfo(env, report, {log}, QStringLiteral("Installation information"), QStringLiteral("Hello"));
        QCOMPARE(title, QStringLiteral("E-Mail Ventrix Installation Information"));
        QCOMPARE(to, settings::SupportAddress.get());
        QCOMPARE(subject, QStringLiteral("Installation information"));
        QVERIFY2(caption.startsWith(QStringLiteral("Attachments (30")), qPrintable(caption));
        // The report passed in is deleted after the window closes; the log is not.
        QVERIFY(!QFile::exists(report));
        QVERIFY(QFile::exists(log));
    }

    // Declining to set up an account: "Unable to initialize e-mail system."
    // and the generated files are still cleaned up.
    void noAccount()
    {
        writeTwoCityFiles();
        TRecordingMessages messages;
        TFakeVault vault;
        TEmailEnvironment env;
        env.programDir = prog_;
        env.messages = &messages;
        env.transport = settings::TMailTransport::Smtp;
        // No account is saved and the save folder was emptied, so the account dialog comes up
        // before the window.
        env.storeSearch = storeSearch(false);
        env.vault = &vault;
        bool windowShown = false;
        env.whenShown = [&](TfrmBaseEmail *) { windowShown = true; };
        // Declines the account dialog as soon as it appears, after taking its picture.
        WhenModalUp("TEmailAccountDlg", [](QWidget *dlg) {
            SaveScreenshot(dlg, QStringLiteral("email"), QStringLiteral("account-dialog"));
            static_cast<QDialog *>(dlg)->reject();
        });
        EmailFiles(env, TwoCityFiles, TEmailForm::TwoCity, false, false);
        // Without an account the compose window never opens.
        QVERIFY(!windowShown);
        QCOMPARE(messages.shown.size(), 2);
        // The missing-account notice comes first, then the initialisation failure.
        QVERIFY(messages.shown[0].startsWith(QStringLiteral("A valid SMTP account was not found")));
        QCOMPARE(messages.shown[1], QStringLiteral("Unable to initialize e-mail system."));
        QVERIFY(!QFile::exists(prog_ + QStringLiteral("MVCOLReport.pdf")));
        QVERIFY(QFile::exists(prog_ + QStringLiteral("MVMethod.pdf")));
    }

    // OK with a required field empty keeps what was typed and puts the
    // focus on that field; the user name counts only with a login.
    void accountDialogKeepsInput_data()
    {
        QTest::addColumn<QString>("filled");   // d(isplay name), e(-mail), s(erver), u(ser name)
        QTest::addColumn<bool>("login");
        QTest::addColumn<int>("missing");      // index in d, e, s, u; -1: accepted
        QTest::newRow("server empty") << "deu" << true << 2;
        QTest::newRow("user name empty, login") << "des" << true << 3;
        QTest::newRow("user name empty, no login") << "des" << false << -1;
        QTest::newRow("all typed") << "desu" << true << -1;
    }
    void accountDialogKeepsInput()
    {
        QFETCH(QString, filled);
        QFETCH(bool, login);
        QFETCH(int, missing);
        QList<TEmailAccount> accounts;
        // Starts with no accounts; an accepted dialog adds the new one to this list.
        TEmailAccountDlg dlg(accounts, {}, {});
        dlg.ResetComboBox(-1);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QLineEdit *const edits[] = {dlg.edtDisplayName, dlg.edtEmail, dlg.edtServer, dlg.edtUserName};
        const QString texts[] = {"Ada Lovelace", "ada@example.org", "smtp.example.org", "ada"};
        // Each letter in filled chooses the edit at the same position in "desu" to fill.
        for (int k = 0; k < 4; ++k)
            if (filled.contains(QLatin1Char("desu"[k])))
                edits[k]->setText(texts[k]);
        dlg.cbAuthRequired->setChecked(login);
        QString shown;
        // A message box is only expected in rows with a missing field; accepting it returns to the
        // dialog.
        if (missing >= 0)
            WhenModalUp("QMessageBox", [&shown](QWidget *box) {
                shown = static_cast<QMessageBox *>(box)->text();
                static_cast<QDialog *>(box)->accept();
            });
        // Asks the dialog to close accepted. In rows with a missing field it stays open, adds no
        // account and the box text is recorded.
        dlg.done(QDialog::Accepted);
        if (missing < 0) {
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(accounts.size(), 1);
            QCOMPARE(accounts[0].server, QStringLiteral("smtp.example.org"));
            return;
        }
        QCOMPARE(shown, QStringLiteral("All fields are required."));
        QVERIFY(dlg.isVisible());
        QVERIFY(accounts.isEmpty());
        for (int k = 0; k < 4; ++k)
            QCOMPARE(edits[k]->text(), filled.contains(QLatin1Char("desu"[k])) ? texts[k] : QString());
        // Focus moves to the missing field: the server in the first row, the user name in the
        // second.
        QCOMPARE(dlg.focusWidget(), edits[missing]);
    }

    // The desktop's mail program (last: it changes the process's desktop
    // settings): the mail page, the hand-over through xdg-email, and the
    // window saying where the message waits.
    void desktopCompose()
    {
        TTestMailHandler desktop;
        // The test is skipped when the handler can't be set up, which needs xdg-email.
        if (!desktop.ready())
            QSKIP("xdg-email is not installed (package xdg-utils)");
        // Points the cache at the handler's folder. This environment change lasts for the rest of
        // the process, which is why this test runs last.
        qputenv("XDG_CACHE_HOME", desktop.path(QStringLiteral("cache")).toLocal8Bit());
        writeTwoCityFiles();
        TRecordingMessages messages;
        TEmailEnvironment env;
        env.programDir = prog_;
        env.messages = &messages;
        env.transport = settings::TMailTransport::Desktop;
        bool mailPage = false;
        int result = -1;
        env.whenShown = [&](TfrmBaseEmail *w) {
            const auto closeAnyway = qScopeGuard([w] { w->reject(); });
            // The desktop mail page must be current and the tab at index 1 hidden.
            mailPage = w->PageControl1->currentWidget() == w->tsMAPI && !w->PageControl1->isTabVisible(1);
            // Two addresses separated by a space; only the first appears as the mailto path
            // checked below.
            w->Recipient->setText(QStringLiteral("a@x.org b@y.org"));
            w->MessageSubject->setText(QStringLiteral("Cost of living"));
            w->MessageText->setPlainText(QStringLiteral("See the attached report."));
            // Adds the methodology to the report, so two attachments are handed over.
            w->AttachmentCheckBox(5)->click();
            QTest::qWait(300);
            SaveScreenshot(w, QStringLiteral("email"), QStringLiteral("compose-desktop"));
            w->btnSendEmail->click();
            // Sending through the desktop program leaves the window accepted.
            result = w->result();
        };
        EmailFiles(env, TwoCityFiles, TEmailForm::TwoCity, false, false);
        QVERIFY(mailPage);
        QCOMPARE(messages.shown,
                 QStringList{"The message is waiting in your mail program: check it there and send it."});
        QCOMPARE(result, int(QDialog::Accepted));
        // The text the handler received, parsed as a URL.
        const QUrl url(QString::fromUtf8(desktop.handed()));
        QCOMPARE(url.path(), QStringLiteral("a@x.org"));
        QStringList names;
        // Each attach value is decoded into a path that must exist when checked.
        for (const QString &f : QUrlQuery(url).allQueryItemValues(QStringLiteral("attach"), QUrl::FullyDecoded)) {
            QVERIFY(QFile::exists(f));
            names << QFileInfo(f).fileName();
        }
        // The attachments keep the program's file names, in list order.
        QCOMPARE(names, (QStringList{"MVCOLReport.pdf", "MVMethod.pdf"}));
        QVERIFY(!QFile::exists(prog_ + QStringLiteral("MVCOLReport.pdf")));
        // The attached files exist while the program-folder report is gone, so the handed-over
        // report is a copy kept outside the program folder.
        QVERIFY(QFile::exists(prog_ + QStringLiteral("MVMethod.pdf")));
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
