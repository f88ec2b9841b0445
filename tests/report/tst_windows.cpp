// The report windows driven offscreen, the personalization files and the
// common report variables.
#include "base/messages.h"
#include "common/recordingmessages.h"
#include "common/testscreen.h"
#include "report/reportcontext.h"
#include "report/reportproc.h"
#include "report/templatefile.h"
#include "report/ui/baseform.h"
#include "demoreport.h"
#include "report/ui/personalize.h"
#include "report/ui/printdlgs.h"
#include "report/ui/rpcprev.h"

#include <QBuffer>
#include <QPainter>
#include <QPrinter>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records what would have been shown.
class TContext : public TReportContext
{
public:
    using TReportContext::TReportContext;
    // Tests reassign base and dest to change what BaseArea and DestinationArea report;
    // commonVariables sets them to {7,7} and {195,195}.
    TArea base{195, 195};
    TArea dest{33, 33};
    TArea BaseArea() const override { return base; }
    TArea DestinationArea() const override { return dest; }
    // Rate 1.3456 for country 33, 1.0 for 195 and 0 for any other, so base {7,7} gives a divisor
    // of 0.
    long double EstExchgRate(int country) const override { return country == 33 ? 1.3456L : (country == 195 ? 1.0L : 0); }
    QString CurrencyName(int country, bool plural) const override
    {
        // Country 33 names the Canadian dollar and every other country the US dollar; plural only
        // appends "s", so variable 106 reads "Canadian Dollars".
        return (country == 33 ? QStringLiteral("Canadian Dollar") : QStringLiteral("US Dollar")) + (plural ? "s" : "");
    }
};

// Builds a TVariable with only its id set, which is all that CommonReportVariable needs here.
TVariable Var(int id)
{
    TVariable v;
    v.id = id;
    return v;
}

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void personalizationIds();
    void personalizationFiles();
    void saveRules();
    void dialogEdits();
    void commonVariables();
    void previewZoomAndPages();
    void printDialogs();
    void clipboardLines_data();
    void clipboardLines();
    void demoReport();

private:
    // Shared by every slot and kept until the test object goes, so files written by one slot stay
    // for the later ones.
    QTemporaryDir dir;
    // Answers No to every question and collects each shown text; slots clear shown before checking
    // it.
    std::shared_ptr<TRecordingMessages> messages = TRecordingMessages::Answering(TUserMessages::Answer::No);
    // The recent-file name that the readRecent and writeRecent hooks read and write.
    QString recent;
};

void TestWindows::initTestCase()
{
}

void TestWindows::personalizationIds()
{
    TContext ctx(*messages);
    ctx.programDir = dir.path();
    ctx.personalization.isDefault = true;
    // With the default flag, 200 gives the program name, 211 gives "T" and every other id is
    // empty.
    QCOMPARE(CommonReportVariable(Var(200), ctx), QStringLiteral("MOVARA"));
    QCOMPARE(CommonReportVariable(Var(211), ctx), QStringLiteral("T"));
    for (int id : {201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 212})
        QCOMPARE(CommonReportVariable(Var(id), ctx), QString());
    auto &e = ctx.personalization.entries;
    ctx.personalization.isDefault = false;
    e[TPersonalization::LastName] = QStringLiteral("Doe");
    // The last name gets a trailing comma; the first name stays empty.
    QCOMPARE(CommonReportVariable(Var(202), ctx), QStringLiteral("Doe,"));
    QCOMPARE(CommonReportVariable(Var(201), ctx), QString());
    const QString values[11] = {"Jane", "Doe", "Analyst", "Acme, Inc", "1 Main St", "Springfield",
                                "IL", "62701", "555-1234", "555-9876", "jane@example.com"};
    for (int k = 0; k < 11; ++k)
        e[size_t(k)] = values[k];
    // Ids 201 to 210 map to entries 0 to 9 and 212 to entry 10, while 211 reports the flag, now
    // "F". Id 200 drops commas, so "Acme, Inc" becomes "Acme Inc". Most fields end in a comma,
    // except the first name, 207 ("IL") and 208 ("62701").
    const QString expected[13] = {"Acme Inc", "Jane", "Doe,", "Analyst,", "Acme, Inc,", "1 Main St,", "Springfield,",
                                  "IL", "62701", "555-1234,", "555-9876,", "F", "jane@example.com,"};
    for (int id = 200; id <= 212; ++id)
        QCOMPARE(CommonReportVariable(Var(id), ctx), expected[id - 200]);
}

void TestWindows::personalizationFiles()
{
    TPersonalization p;
    p.entries[TPersonalization::EMail] = QStringLiteral("kept@example.com");
    // An 810-byte file fills entries 0 to 9 and keeps the e-mail entry.
    QByteArray old(810, '\0');
    old[0] = 4;
    old.replace(1, 4, "Jane");
    // Record 9 starts at 81 × 9 = 729 and holds the Fax entry.
    old[81 * 9] = 3;
    old.replace(81 * 9 + 1, 3, "123");
    const QString oldFile = dir.filePath(QStringLiteral("old.prf"));
    QFile f(oldFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(old);
    f.close();
    QVERIFY(p.ReadFile(oldFile, *messages));
    QCOMPARE(p.entries[TPersonalization::FirstName], QStringLiteral("Jane"));
    QCOMPARE(p.entries[TPersonalization::Fax], QStringLiteral("123"));
    QCOMPARE(p.entries[TPersonalization::EMail], QStringLiteral("kept@example.com"));
    // 11 records × 81 = 891 bytes, now including the e-mail record.
    QCOMPARE(p.ToBytes().size(), 891);
    // A file of the wrong size is refused with its message and changes nothing.
    const QString bad = dir.filePath(QStringLiteral("bad.prf"));
    QFile bf(bad);
    QVERIFY(bf.open(QIODevice::WriteOnly));
    // 900 bytes matches neither the 810 nor the 891 size used above.
    bf.write(QByteArray(900, 'x'));
    bf.close();
    messages->shown.clear();
    const auto before = p.entries;
    QVERIFY(!p.ReadFile(bad, *messages));
    QCOMPARE(messages->shown, QStringList{QStringLiteral("Error reading personal info data (for reports).")});
    QCOMPARE(p.entries, before);
    // A missing file also returns false.
    QVERIFY(!p.ReadFile(dir.filePath(QStringLiteral("missing.prf")), *messages));
    // At start: the default file's data are cleared, another file is kept.
    p.readRecent = [this] { return recent; };
    p.writeRecent = [this](const QString &n) { recent = n; };
    // No recent file is named, so LoadAtStart ends in the default state and clears the "Jane" read
    // earlier.
    recent.clear();
    p.LoadAtStart(*messages);
    QVERIFY(p.isDefault);
    QCOMPARE(p.entries[0], QString());
}

void TestWindows::saveRules()
{
    TPersonalization p;
    p.readRecent = [this] { return recent; };
    p.writeRecent = [this](const QString &n) { recent = n; };
    p.entries[TPersonalization::FirstName] = QStringLiteral("Ann");
    const QString mine = dir.filePath(QStringLiteral("mine.prf"));
    // Save writes 891 bytes, reports the name through writeRecent and clears the default flag.
    QVERIFY(p.Save(mine, *messages));
    QCOMPARE(QFileInfo(mine).size(), 891);
    QCOMPARE(recent, mine);
    QVERIFY(!p.isDefault);
    // The default name is refused in any folder and clears the flag.
    messages->shown.clear();
    p.isDefault = true;
    // Only the file name is upper case; the folder part of the path is unchanged.
    const QString def = dir.filePath(QStringLiteral("sub_kvomv.prf")).replace(QStringLiteral("sub_kvomv.prf"), QStringLiteral("KVOMV.PRF"));
    QVERIFY(!p.Save(def, *messages));
    QCOMPARE(messages->shown, QStringList{QStringLiteral("KVOMV.PRF is a read-only file")});
    QVERIFY(!QFile::exists(def));
    QVERIFY(!p.isDefault);
    // A backquote forces it and leaves the flag set.
    QVERIFY(p.Save(dir.path() + QStringLiteral("/KVOMV`.PRF"), *messages));
    QVERIFY(QFile::exists(def));
    QVERIFY(p.isDefault);
    // Loading the saved file back; at start a remembered default is cleared.
    TPersonalization q;
    q.readRecent = [this] { return recent; };
    recent = mine;
    q.LoadAtStart(*messages);
    QCOMPARE(q.entries[0], QStringLiteral("Ann"));
    QVERIFY(!q.isDefault);
    recent = def;
    q.LoadAtStart(*messages);
    QVERIFY(q.isDefault);
    QCOMPARE(q.entries[0], QString());
}

void TestWindows::dialogEdits()
{
    TContext ctx(*messages);
    ctx.programDir = dir.path();
    ctx.personalization.readRecent = [this] { return recent; };
    ctx.personalization.writeRecent = [this](const QString &n) { recent = n; };
    TPersonalizeForm form(ctx);
    QCOMPARE(form.windowTitle(), QStringLiteral("Personalize Report"));
    form.FillEdits();
    // An empty phone shows as 14 spaces, the length of the mask "(   )    -    ".
    QCOMPARE(form.edits[TPersonalization::Phone]->text(), QString(14, QLatin1Char(' ')));
    form.edits[TPersonalization::LastName]->setText(QStringLiteral("Smith"));
    form.edits[TPersonalization::Phone]->setText(QStringLiteral("(   )    -    "));
    form.edits[TPersonalization::Fax]->setText(QStringLiteral("(555) 123-4567"));
    // CollectEdits copies the edits into the entries and sets fModified.
    form.CollectEdits();
    QVERIFY(form.fModified);
    QCOMPARE(ctx.personalization.entries[TPersonalization::Phone], QString());  // no digit
    QCOMPARE(ctx.personalization.entries[TPersonalization::Fax], QStringLiteral("(555) 123-4567"));
    QCOMPARE(ctx.personalization.entries[TPersonalization::LastName], QStringLiteral("Smith"));
    form.ClearAllClick();
    QCOMPARE(form.edits[TPersonalization::LastName]->text(), QString());
    QCOMPARE(ctx.personalization.entries[TPersonalization::LastName], QStringLiteral("Smith"));  // only on OK or Save
    // Enter moves on to the next field.
    form.show();
    form.edits[0]->setFocus();
    // Return leaves the form open and moves focus to the next edit.
    QTest::keyClick(form.edits[0], Qt::Key_Return);
    QVERIFY(form.isVisible());
    QCOMPARE(form.focusWidget(), form.edits[1]);
    // Load of an 891-byte file fills the edits and is remembered.
    QVERIFY(ctx.personalization.Save(dir.filePath(QStringLiteral("load.prf")), *messages));
    // Changing the entry after saving shows that LoadFile takes its text from the file.
    ctx.personalization.entries[TPersonalization::LastName] = QStringLiteral("Other");
    form.LoadFile(dir.filePath(QStringLiteral("load.prf")));
    QCOMPARE(form.edits[TPersonalization::LastName]->text(), QStringLiteral("Smith"));
    QCOMPARE(recent, dir.filePath(QStringLiteral("load.prf")));
}

void TestWindows::commonVariables()
{
    TContext ctx(*messages);
    ctx.programDir = dir.path();
    ctx.SetDataDate(QDate(2024, 6, 1));
    // "T" while the base {195,195} and destination {33,33} areas differ.
    QCOMPARE(CommonReportVariable(Var(100), ctx), QStringLiteral("T"));
    // The base rate 1.0 is shown with two decimals.
    QCOMPARE(CommonReportVariable(Var(101), ctx), QStringLiteral("1.00"));
    // 1.3456 divided by the base rate 1.0, shown with five decimals.
    QCOMPARE(CommonReportVariable(Var(102), ctx), QStringLiteral("1.34560"));
    QCOMPARE(CommonReportVariable(Var(103), ctx), QStringLiteral("06/01/24"));
    QCOMPARE(CommonReportVariable(Var(105), ctx), QStringLiteral("US Dollar"));
    QCOMPARE(CommonReportVariable(Var(106), ctx), QStringLiteral("Canadian Dollars"));
    QCOMPARE(CommonReportVariable(Var(996), ctx), QStringLiteral("2024"));
    // Variable 104 is the current date and time, so only its shape is checked.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d  \\d\\d:\\d\\d (AM|PM)$"))
                .match(CommonReportVariable(Var(104), ctx)).hasMatch());
    // The divisor's rate 0 gives 0 with five decimals.
    ctx.base = {7, 7};
    QCOMPARE(CommonReportVariable(Var(102), ctx), QStringLiteral("0.00000"));
    // Same areas and currency: no note; y keeps its last value.
    ctx.base = {195, 195};
    ctx.dest = {195, 195};
    QCOMPARE(CommonReportVariable(Var(100), ctx), QStringLiteral("F"));
    // Still 33 from the calls made while the destination was {33,33}.
    QCOMPARE(ctx.exchangeY, 33);
    TVariable v = Var(777);
    v.i[1] = 3;
    // An id outside the known ones gives a text built from the id and its i values, with i[1] = 3
    // shown as ":3".
    QCOMPARE(CommonReportVariable(v, ctx), QStringLiteral("#777 :3  :0"));
}

void TestWindows::previewZoomAndPages()
{
    TReportProcessor proc;
    QBuffer stream;
    // NEWPAGE splits this template into two pages.
    stream.setData("Page one\r\n{NEWPAGE(0)}\r\nPage two\r\n");
    stream.open(QIODevice::ReadOnly);
    proc.InitProperties(QStringLiteral("Preview"), QString(), true, false, &stream);
    TRpcprevForm form(QStringLiteral("Preview"), proc, nullptr, messages.get());
    QCOMPARE(form.windowTitle(), QStringLiteral("Print Preview: Preview"));
    // It opens with the page as wide as the window allows.
    QVERIFY2(form.picture().width() <= form.width() && form.picture().width() > form.width() * 3 / 4,
             qPrintable(QStringLiteral("%1 of %2").arg(form.picture().width()).arg(form.width())));
    QCOMPARE(form.zoom() % 10, 0);
    QCOMPARE(proc.printRange.from, 1);
    // ZoomChange(40) scales the 100% image sizes by 0.4, rounded.
    form.ZoomChange(40);
    const QSize at40 = form.picture().size();
    QCOMPARE(at40, QSize(qRound(0.4 * form.imageW100), qRound(0.4 * form.imageH100)));
    // The spin box clamps to 20–200, so 5 becomes 20 and 500 becomes 200.
    form.ZoomField->setValue(5);
    QCOMPARE(form.zoom(), 20);
    QCOMPARE(form.ZoomField->value(), 20);
    form.ZoomField->setValue(500);
    QCOMPARE(form.zoom(), 200);
    // A left click zooms in by 20 and a right click zooms out by 20, never past 200 or below 20;
    // the middle button does nothing.
    form.ImageClick(Qt::LeftButton, QPoint(10, 10));
    QCOMPARE(form.zoom(), 200);
    form.ImageClick(Qt::RightButton, QPoint(10, 10));
    QCOMPARE(form.zoom(), 180);
    form.ZoomChange(20);
    form.ImageClick(Qt::RightButton, QPoint(0, 0));
    QCOMPARE(form.zoom(), 20);
    form.ImageClick(Qt::LeftButton, QPoint(0, 0));
    QCOMPARE(form.zoom(), 40);
    form.ImageClick(Qt::MiddleButton, QPoint(0, 0));
    QCOMPARE(form.zoom(), 40);
    // Pages: 0 shows page 1; a page past the end is white.
    auto ink = [&] {
        const QImage &img = form.picture();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    // The page field also moves the processor's printRange.from.
    form.PageField->setValue(2);
    QCOMPARE(proc.printRange.from, 2);
    QVERIFY(ink());
    // Page 0 snaps to 1 in both the form and the field.
    form.PageField->setValue(0);
    QCOMPARE(form.page(), 1);
    QCOMPARE(form.PageField->value(), 1);
    QVERIFY(ink());
    // Page 9 is past the two pages, so nothing is drawn.
    form.PageField->setValue(9);
    QVERIFY(!ink());
}

void TestWindows::printDialogs()
{
    TContext ctx(*messages);
    ctx.programDir = dir.path();
    QPrinter printer;
    // Housing is enabled only with a true third argument, and the user-defined box only with a
    // true fourth.
    TPrintDlg dlg(printer, ctx, false, true);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Print"));
    QVERIFY(dlg.ReportCb->isChecked());
    QVERIFY(!dlg.HousingCb->isEnabled());  // a renter
    QVERIFY(dlg.UserDefCb->isEnabled());
    QCOMPARE(dlg.ReportCb->text(), QStringLiteral("Cost-Of-Living Report"));
    QCOMPARE(dlg.SetupButton->text(), QStringLiteral("&Setup..."));
    TPrintDlg dlg2(printer, ctx, true, false);
    QVERIFY(dlg2.HousingCb->isEnabled());
    QVERIFY(!dlg2.UserDefCb->isEnabled());
    TGenPrintDlg gen(printer, ctx);
    QCOMPARE(gen.PersonalizeButton->text(), QStringLiteral("&Personalize"));
    int help = 0;
    // The help button sends its topic to the context's showHelp.
    ctx.showHelp = [&](int topic) { help = topic; };
    gen.HelpButton->click();
    QCOMPARE(help, 10385);
    // The zero-delay timer fires only once exec's event loop runs, so OK is clicked and exec
    // returns without blocking.
    QTimer::singleShot(0, &gen, [&] { gen.Okbtn->click(); });
    QCOMPARE(gen.exec(), int(QDialog::Accepted));
}

void TestWindows::clipboardLines_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("dateStart");
    // With a blank separator two spaces follow the label; with a tab, one space and then the tab.
    QTest::newRow("blank") << QChar(' ') << QStringLiteral("Today's Date:  ");
    QTest::newRow("tab") << QChar('\t') << QStringLiteral("Today's Date: \t");
}

void TestWindows::clipboardLines()
{
    QFETCH(QChar, separator);
    QFETCH(QString, dateStart);
    TContext ctx(*messages);
    ctx.programDir = dir.path();
    ctx.SetDataDate(QDate(2024, 6, 1));
    TTestScreen screen(nullptr, ctx);
    const QStringList lines = screen.ClipboardLines(separator);
    QCOMPARE(lines.value(0), QStringLiteral("KVO's Movara"));
    QVERIFY(lines.value(1).startsWith(dateStart));
    QCOMPARE(lines.value(2), QString());
    QCOMPARE(lines.value(3), QString());
    QVERIFY(lines.value(4).startsWith(QStringLiteral("Data as of: ")));
    QVERIFY(lines.value(4).endsWith(QStringLiteral("June 1, 2024")));
    QCOMPARE(lines.value(5), QString());
    QCOMPARE(lines.mid(6), ctx.NoticeLines());
    QVERIFY(screen.ReportProc.Encrypted);
    QVERIFY(!screen.ReportProc.EndPrintJob);
    // A missing PDF cannot be printed.
    messages->shown.clear();
    screen.PrintBaseViewPDF(dir.filePath(QStringLiteral("none.pdf")));
    QCOMPARE(messages->shown, QStringList{QStringLiteral("Cannot print ") + dir.filePath(QStringLiteral("none.pdf"))});
    // CallPrintInit with a picture: all pages into one PNG in the program folder.
    QFile t(dir.filePath(QStringLiteral("pic.prt")));
    QVERIFY(t.open(QIODevice::WriteOnly));
    // The template is stored through ScrambleTemplateBytes, the form in which CallPrintInit reads
    // .prt files.
    t.write(ScrambleTemplateBytes("One\r\n{NEWPAGE(0)}\r\nTwo\r\n"));
    t.close();
    screen.CallPrintInit(QStringLiteral("Pic"), QStringLiteral("pic.prt"), true, false, true, QStringLiteral("shot"));
    // Both 816 × 1056 pages are stacked in one image, giving a height of 2 × 1056.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("shot.png"))).size(), QSize(816, 2 * 1056));
}

void TestWindows::demoReport()
{
    // The demonstration report fills three pages with its table.
    TContext ctx(*messages);
    ctx.programDir = dir.path();
    TReportProcessor proc;
    QBuffer stream;
    stream.setData(DemoReportTemplate());
    stream.open(QIODevice::ReadOnly);
    proc.InitProperties(QStringLiteral("Demo"), QString(), true, true, &stream);
    // Each report variable is answered from the demo report's values for this context.
    proc.OnVariable = [&ctx](TReportProcessor &, TVariable &v, QByteArray &) { return DemoReportVariable(v, ctx); };
    // The 1 × 1 image only gives the painter a canvas; pages are counted, not drawn.
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter p(&probe);
    QCOMPARE(proc.TotalPagesFuncCanvas(p, TPrintDestination::pdOther), 3);
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
