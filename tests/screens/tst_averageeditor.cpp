/*
 * Tests the user-defined average editor, and the userave rules behind it, on a small fixture
 * database. initTestCase writes the fixture once into a temporary directory. Before every test,
 * init deletes KVOMV.USR there, reloads the database and points the dialog context at it, with a
 * recording message sink that answers Yes. GUI tests register a WhenModalUp callback first, then
 * call EditUserDefAverages, which opens the modal editor. Afterwards they compare the store file's
 * bytes and the stored members with what they expect. Store and StoredAreas write and read
 * averages directly, without the editor.
 */
#include "areas/averagerules.h"
#include "areas/cities.h"
#include "areas/datafiles.h"
#include "areas/areadatabase.h"
#include "areas/ui/areadialogcontext.h"
#include "areas/ui/getuserdefform.h"
#include "areas/ui/inputcityform.h"
#include "areas/userave.h"
#include "common/recordingmessages.h"
#include "common/tinytmpfs.h"
#include "common/widgettest.h"
#include "common/areafixture.h"
#include "screens/ui/userdefeditform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QTest clicks at the widget's centre when no position is given, which for a push button triggers
// its clicked signal.
void Click(QPushButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// Chooses the first city that begins with letters in the city dialog about to open.
void WhenCityDialog(const QString &letters)
{
    // The callback is armed here and runs once the named dialog comes up, so every caller arms it
    // before the click that opens the dialog.
    WhenModalUp("TInputCityForm", [letters](QWidget *w) {
        // The cast holds only because WhenModalUp matched the dialog by this class name.
        auto *form = static_cast<TInputCityForm *>(w);
        QTest::keyClicks(form->Edit1, letters);
        // Return accepts whatever the typed letters have selected, closing the dialog.
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    });
}

// The dialog's title is checked inside the callback, so a restore must pass its own caption; the
// default is the caption the New button shows.
void WhenNameDialog(const QString &name, const QString &caption = QStringLiteral("Create User-Defined Average"))
{
    WhenModalUp("TGetUserDefForm", [name, caption](QWidget *w) {
        auto *dlg = static_cast<TGetUserDefForm *>(w);
        QCOMPARE(dlg->windowTitle(), caption);
        QTest::keyClicks(dlg->Edit1, name);
        QTest::keyClick(dlg->Edit1, Qt::Key_Return);
    });
}

// Collects the item texts in row order; an empty list widget gives an empty list.
QStringList Texts(const QListWidget *lb)
{
    QStringList out;
    for (int i = 0; i < lb->count(); ++i)
        out << lb->item(i)->text();
    return out;
}

} // namespace

// The user-defined average editor on a small database, driven with mouse
// and keys; its rules are the store's, shared with the command line.
class TestAverageEditor : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once; init and cleanup run around every test function and every data row.
    void initTestCase();
    void init();
    void cleanup();

    void rules_data();
    void rules();
    void createAddRemoveSaveDeleteRestore();
    void edges_data();
    void edges();
    void unwritableStoreKeepsEdits();

private:
    // Stores an average of the given area strings straight into the store.
    void Store(const QString &name, const QStringList &cities);
    // Gives the text of each stored member of the named average, in stored order.
    QStringList StoredAreas(const QString &name);

    // Holds the fixture files for the whole run; every test's database is loaded from here.
    QTemporaryDir dataDir;
    // Replaced by init before each test and released by cleanup after it.
    std::unique_ptr<TRaData> db;
    // Records each question asked, each message shown and its kind; tests change its answer to
    // steer the dialogs.
    std::shared_ptr<TRecordingMessages> messages;
    // Holds raw pointers into db and messages, so it must be repointed every time db is reloaded.
    TAreaDialogContext ctx;
};

void TestAverageEditor::initTestCase()
{
    // The tiny fixture with a county that has no cities.
    TFixture mini(QStringLiteral("mini"));
    // Queens County is given no cities, which the "county without cities" rule row relies on.
    mini.AppendRow(QStringLiteral("counties.csv"), QStringLiteral("Queens County,NY,36081"));
    mini.Write(dataDir.path());
}

void TestAverageEditor::init()
{
    // QStandardPaths test mode keeps settings and caches away from the user's real locations.
    QStandardPaths::setTestModeEnabled(true);
    // Removed before the load, so that a file written by an earlier test is not read back in.
    QFile::remove(dataDir.filePath(QStringLiteral("KVOMV.USR")));
    // Confirmations such as the delete questions go through unless a test changes the answer.
    messages = TRecordingMessages::Answering(TUserMessages::Answer::Yes);
    TDatabaseLoadOptions options;
    options.messages = messages.get();
    db = TRaData::Load(dataDir.path(), options);
    // Cleared first so nothing from the previous test's context survives, then pointed at the
    // fresh database and sink.
    ctx = TAreaDialogContext();
    ctx.raData = db.get();
    ctx.messages = messages.get();
}

void TestAverageEditor::cleanup()
{
    // Each test gets a fresh database from init; releasing it here keeps one test's database from
    // outliving it.
    db.reset();
}

// Ordinary averages go through userave::Store, which applies the rules and throws EUserAveError on
// a breach. A single area whose name starts with "Lost" is written raw instead, because such an
// area cannot be resolved and Store would refuse it.
void TestAverageEditor::Store(const QString &name, const QStringList &cities)
{
    QList<userave::TMember> members;
    for (const QString &c : cities)
        members.append({AreaCities, c});
    if (cities.size() == 1 && cities.first().startsWith(QLatin1String("Lost"))) {
        // Areas no longer in the database: written as an old store would hold them.
        const QStringList strs{QChar(AreaCities) + cities.first()};
        // The file record and the in-memory entry are added separately, so both must be written
        // for the average to show in the editor and in lookups.
        db->UserAve().AddToFile(name, strs, 1, -1, -1, TcolDataType(), 33, 195);
        db->UserAve().AddToMemory(name, TcolDataType(), 33, 195);
        return;
    }
    userave::Store(*db, name, members);
}

QStringList TestAverageEditor::StoredAreas(const QString &name)
{
    QStringList out;
    // StoredMembers reads the members back from the store, so this reflects what was saved rather
    // than the editor's state.
    for (const userave::TMember &m : userave::StoredMembers(*db, name))
        out << m.text;
    return out;
}

// Each row names the rule to exercise: "name" runs NameProblem, "area" runs ResolveMember, and
// "store" appends to Coast Pair and stores it. An empty message means the input is accepted.
void TestAverageEditor::rules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("one character") << "name" << "A" << "Name must be two or more characters in length.";
    QTest::newRow("comma") << "name" << "Big, Apple" << "Commas are not allowed in User-Defined Average names.";
    QTest::newRow("apostrophe") << "name" << "Bob's" << "Quotes are not allowed in User-Defined Average names.";
    // Coast Pair is stored by rules() before each row runs, so a lower-case copy of its name still
    // clashes.
    QTest::newRow("existing, other case") << "name" << "coast pair" << "This name is already being used.";
    // 40 characters is the longest accepted name; the next row's 41 is refused.
    QTest::newRow("40 characters") << "name" << QString(40, QLatin1Char('N')) << "";
    QTest::newRow("41 characters") << "name" << QString(41, QLatin1Char('N')) << "Name must be 40 characters or fewer.";
    QTest::newRow("state code 69") << "area" << "Canada National" << "The area selected is not a valid state.";
    QTest::newRow("real state") << "area" << "New York" << "";
    QTest::newRow("county without cities") << "area" << "Queens County, New York"
        << "The county Queens County, New York currently does not contain cities in the database and therefore will be "
           "excluded from the average.";
    // Coast Pair is itself an average, so resolving its listed name must be refused.
    QTest::newRow("average in average") << "area" << "Coast Pair, User-Defined"
                                        << "User-defined averages cannot be used in other user-defined averages.";
    QTest::newRow("unknown area") << "area" << "Atlantis" << "No area named \"Atlantis\".";
    // Coast Pair holds two Californian cities, so adding Toronto mixes countries.
    QTest::newRow("two countries") << "store" << "Toronto, Ontario" << "Averaging areas in more than one country is not allowed.";
    // Coast Pair's 2 members plus 99 lost towns make 101 members, one over the limit.
    QTest::newRow("101 areas") << "store" << "101" << "A maximum of 100 areas has been reached.";
}

void TestAverageEditor::rules()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, message);
    // Stored first, so the name, duplicate and store rows all have an existing average to clash
    // with or extend.
    Store(QStringLiteral("Coast Pair"), {QStringLiteral("Long Beach, California"), QStringLiteral("Los Angeles, California")});
    // The file bytes are kept so that the test can show no rule row, accepted or refused, writes
    // to the store.
    const QByteArray before = ReadDataFile(db->UserAve().FilePath());
    QString got;
    try {
        if (kind == QLatin1String("name")) {
            // NameProblem returns the message as a string, empty when the name is fine; the other
            // two kinds report a breach by throwing.
            got = userave::NameProblem(*db, input);
        } else if (kind == QLatin1String("area")) {
            userave::ResolveMember(*db, input);
        } else {
            QList<userave::TMember> members = userave::StoredMembers(*db, QStringLiteral("Coast Pair"));
            // Marked "101", the row builds an over-full list out of raw lost-town members instead
            // of resolving a named area.
            if (input == QLatin1String("101"))
                for (int i = 0; i < 99; ++i)
                    members.append({AreaCities, QStringLiteral("Lost Town %1, California").arg(i)});
            else
                members.append(userave::ResolveMember(*db, input));
            // Every store row is expected to throw here, before anything is written.
            userave::Store(*db, QStringLiteral("Coast Pair"), members);
        }
    } catch (const EUserAveError &e) {
        // A thrown message replaces got; when nothing is thrown, got stays empty and matches the
        // rows that expect no message.
        got = e.message();
    }
    QCOMPARE(got, message);
    QCOMPARE(ReadDataFile(db->UserAve().FilePath()), before);
    // Coast Pair keeps its two members whatever the row did.
    QCOMPARE(StoredAreas(QStringLiteral("Coast Pair")).size(), 2);
}

// The same average is created, edited, deleted and restored over three openings of the editor.
// Each opening's callback is armed before the EditUserDefAverages call that follows it.
void TestAverageEditor::createAddRemoveSaveDeleteRestore()
{
    // An empty store: empty lists, only "&New" enabled.
    WhenModalUp("TUserDefEditForm", [this](QWidget *w) {
        auto *f = static_cast<TUserDefEditForm *>(w);
        QCOMPARE(f->windowTitle(), QStringLiteral("Edit User-Defined Averages"));
        // An empty list means no two of the form's access keys clash.
        QCOMPARE(DuplicateAccessKeys(f), QStringList());
        QVERIFY(f->NewButton->isEnabled());
        for (QPushButton *b : {f->AddStateButton, f->AddCitiesButton, f->DelCitiesButton, f->DelUsrButton})
            QVERIFY(!b->isEnabled());

        // The name dialog must be armed before New is clicked, because New opens it modally.
        WhenNameDialog(QStringLiteral("East And West"));
        Click(f->NewButton);
        QCOMPARE(f->AveNameList->currentText(), QStringLiteral("East And West"));
        // Each prefix picks the first matching city: "brook" gives Brooklyn, "long b" Long Beach
        // and "los a" Los Angeles, in that list order.
        for (const char *letters : {"brook", "long b", "los a"}) {
            WhenCityDialog(QLatin1String(letters));
            Click(f->AddCitiesButton);
            QVERIFY(f->OkButton->isVisible());   // shown again after the pick
        }
        QCOMPARE(Texts(f->CitiesList), (QStringList{"Brooklyn, New York", "Long Beach, California", "Los Angeles, California"}));
        // fTotal counts the areas in the current average, 3 after the three picks.
        QCOMPARE(f->fTotal, 3);
        QVERIFY(f->fModified);

        // Remove Long Beach: click it, then the list's Delete button.
        QListWidgetItem *item = f->CitiesList->item(1);
        // Clicking the viewport at the item's centre selects it as a user would; DelCitiesButton
        // deletes the selection.
        QTest::mouseClick(f->CitiesList->viewport(), Qt::LeftButton, {}, f->CitiesList->visualItemRect(item).center());
        Click(f->DelCitiesButton);
        // The sink answered Yes, so the deletion goes ahead and the total drops from 3 to 2.
        QCOMPARE(messages->asked.last(), QStringLiteral("Are you sure you want to delete the selected areas?"));
        QCOMPARE(f->fTotal, 2);
        QVERIFY(SaveScreenshot(f, QStringLiteral("averageeditor"), QStringLiteral("editor")));
        Click(f->OkButton);
    });
    // Accepted comes back only when OK closes the editor. Only then is the average, now without
    // Long Beach, checked in the store.
    QCOMPARE(EditUserDefAverages(nullptr, ctx, QString(), false), int(QDialog::Accepted));
    QCOMPARE(StoredAreas(QStringLiteral("East And West")),
             (QStringList{"Brooklyn, New York", "Los Angeles, California"}));
    int idx = 0;
    // A saved average becomes findable as a city under its name plus ", User-Defined".
    QVERIFY(db->FindCity(QStringLiteral("East And West, User-Defined"), idx, false, true));

    // Delete it.
    WhenModalUp("TUserDefEditForm", [this](QWidget *w) {
        auto *f = static_cast<TUserDefEditForm *>(w);
        QCOMPARE(f->AveNameList->currentText(), QStringLiteral("East And West"));
        QCOMPARE(f->fTotal, 2);
        // The confirmation is answered Yes, leaving the name list empty.
        Click(f->DelUsrButton);
        QCOMPARE(messages->asked.last(), QStringLiteral("Are you sure you want to delete selected average?"));
        QCOMPARE(f->AveNameList->count(), 0);
        Click(f->OkButton);
    });
    EditUserDefAverages(nullptr, ctx, QString(), false);
    QVERIFY(!db->FindCity(QStringLiteral("East And West, User-Defined"), idx, false, true));
    // Deleting keeps the average in the Deleted list, and the restore step below depends on it.
    QCOMPARE(db->UserAve().Deleted().size(), size_t(1));

    // Restore it under a new name, as Help > "Restore Deleted User-Defined Averages" offers.
    WhenModalUp("TUserDefEditForm", [this](QWidget *w) {
        auto *f = static_cast<TUserDefEditForm *>(w);
        QVERIFY(f->cbLoadDeleted->isChecked());
        QCOMPARE(f->AveNameList->currentText(), QStringLiteral("(DELETED AVERAGE #001)"));
        QCOMPARE(f->NewButton->text(), QStringLiteral("&Restore"));
        // A deleted average cannot be deleted again.
        QVERIFY(!f->DelUsrButton->isEnabled());
        QCOMPARE(f->lblNoRestore->text(),
                 QStringLiteral("Areas in red are no longer available and will be removed from restored averages"));
        // All of its areas still exist, so the label warning of lost areas stays hidden.
        QVERIFY(f->lblNoRestore->isHidden());
        WhenNameDialog(QStringLiteral("Back Again"), QStringLiteral("Restore User-Defined Average"));
        // Restore asks for a new name, using the restore caption, and the button turns back into
        // New.
        Click(f->NewButton);
        QCOMPARE(f->AveNameList->currentText(), QStringLiteral("Back Again"));
        QCOMPARE(f->NewButton->text(), QStringLiteral("&New"));
        QVERIFY(f->DelUsrButton->isEnabled());
        Click(f->OkButton);
    });
    EditUserDefAverages(nullptr, ctx, QString(), true);
    QCOMPARE(StoredAreas(QStringLiteral("Back Again")), (QStringList{"Brooklyn, New York", "Los Angeles, California"}));
    // Restoring takes the average out of the Deleted list.
    QVERIFY(db->UserAve().Deleted().empty());
    QStringList areas;
    int count = 0, del = -1;
    QCOMPARE(db->UserAve().FindUserDefList(QStringLiteral("Back Again"), areas, count, del), 0);   // its old record
}

// Each row names one branch of edges().
void TestAverageEditor::edges_data()
{
    QTest::addColumn<QString>("edge");
    QTest::newRow("unknown name selects the first") << "select";
    QTest::newRow("101st area refused") << "limit";
    QTest::newRow("duplicate kept once") << "duplicate";
    QTest::newRow("overlap answered No") << "overlap";
    QTest::newRow("OK on an emptied average keeps it") << "emptied";
    QTest::newRow("restore with every area gone") << "gone";
    QTest::newRow("switch to a deleted one stores the live one") << "switch";
}

// Every row stores Brooklyn Only and Angels. Angels must come out unchanged in all of them, and
// outside the "switch" row so must the file's bytes.
void TestAverageEditor::edges()
{
    QFETCH(QString, edge);
    Store(QStringLiteral("Brooklyn Only"), {QStringLiteral("Brooklyn, New York")});
    Store(QStringLiteral("Angels"), {QStringLiteral("Los Angeles, California")});
    // Full is written raw because its 99 lost towns cannot be resolved. With Brooklyn, that makes
    // exactly 100 members.
    if (edge == QLatin1String("limit")) {
        QStringList strs{QChar(AreaCities) + QStringLiteral("Brooklyn, New York")};
        for (int i = 1; i < 100; ++i)
            strs << QChar(AreaCities) + QStringLiteral("Lost Town %1, New York").arg(i);
        db->UserAve().AddToFile(QStringLiteral("Full"), strs, 100, -1, -1, TcolDataType(), 33, 195);
        db->UserAve().AddToMemory(QStringLiteral("Full"), TcolDataType(), 33, 195);
    }
    // Both rows need one deleted average, which the editor lists as "(DELETED AVERAGE #001)".
    if (edge == QLatin1String("gone") || edge == QLatin1String("switch")) {
        Store(QStringLiteral("Lost"), {QStringLiteral("Lost Town, New York")});
        db->UserAve().Delete(QStringLiteral("Lost"));
    }
    const QByteArray before = ReadDataFile(db->UserAve().FilePath());
    // "FULL" opens the average stored as "Full", since fTotal is 100 below. "Nowhere" names no
    // average, so the editor falls back to its first entry.
    const QString name = edge == QLatin1String("limit") ? QStringLiteral("FULL")
        : edge == QLatin1String("select") ? QStringLiteral("Nowhere") : QStringLiteral("Brooklyn Only");
    messages->answer.reset();   // questions take their default button

    WhenModalUp("TUserDefEditForm", [this, edge](QWidget *w) {
        auto *f = static_cast<TUserDefEditForm *>(w);
        if (edge == QLatin1String("select")) {
            QCOMPARE(f->AveNameList->currentIndex(), 0);
            // Angels comes before Brooklyn Only, so it is entry 0.
            QCOMPARE(f->AveNameList->currentText(), QStringLiteral("Angels"));
        } else if (edge == QLatin1String("limit")) {
            // fTotal is already at the 100-member limit before anything is added.
            QCOMPARE(f->fTotal, 100);
            QVERIFY(f->lblNoRestore->isVisible());   // the lost towns, in red
            // Selecting a row only makes the screenshot show a selection.
            f->CitiesList->item(0)->setSelected(true);
            QVERIFY(SaveScreenshot(f, QStringLiteral("averageeditor"), QStringLiteral("missing-areas")));
            WhenCityDialog(QStringLiteral("long b"));
            Click(f->AddCitiesButton);
            // The 101st area is refused with a shown message, and neither the count nor the list
            // changes.
            QCOMPARE(messages->shown, QStringList{"A maximum of 100 areas has been reached."});
            QCOMPARE(f->fTotal, 100);
            QVERIFY(!Texts(f->CitiesList).contains(QStringLiteral("Long Beach, California")));
        } else if (edge == QLatin1String("duplicate")) {
            // Brooklyn is already the only member, so picking it again adds nothing.
            WhenCityDialog(QStringLiteral("brook"));
            Click(f->AddCitiesButton);
            QCOMPARE(Texts(f->CitiesList), QStringList{"Brooklyn, New York"});
            QCOMPARE(f->fTotal, 1);
        } else if (edge == QLatin1String("overlap")) {
            // Armed directly, since "new y" picks the state New York through AddStateButton rather
            // than a city.
            WhenModalUp("TInputCityForm", [](QWidget *d) {
                auto *form = static_cast<TInputCityForm *>(d);
                QTest::keyClicks(form->Edit1, QStringLiteral("new y"));
                QTest::keyClick(form->Edit1, Qt::Key_Return);
            });
            Click(f->AddStateButton);
            // The first question is the overlap warning. With the answer reset, its default is
            // taken, which declines, so no state is added.
            QCOMPARE(messages->asked.value(0), QStringLiteral(
                "Areas within New York already exist in this average.\n\nOverlapping areas can cause unintended results "
                "when calculating the average.\n\nAre you sure you want to include New York in this average?"));
            QCOMPARE(f->StatesList->count(), 0);
        } else if (edge == QLatin1String("emptied")) {
            // Yes confirms the deletion and then the question on exit. Per that question, Yes
            // restores the old average, so the file bytes stay as they were.
            messages->answer = TUserMessages::Answer::Yes;
            f->CitiesList->selectAll();
            Click(f->DelCitiesButton);
            QCOMPARE(f->fTotal, 0);
            Click(f->OkButton);
            QCOMPARE(messages->asked.last(), QStringLiteral(
                "The current average does not contain any areas.  Exit anyway?\n\n(Clicking \"Yes\" will restore the old average.)"));
            // OK has already closed the dialog, so the Cancel click below is skipped.
            return;   // closed
        } else if (edge == QLatin1String("gone")) {
            // The click lands 5 pixels in, at half height, so it hits the box and loads the
            // deleted averages.
            QTest::mouseClick(f->cbLoadDeleted, Qt::LeftButton, {}, QPoint(5, f->cbLoadDeleted->height() / 2));
            // The change handler is called directly after the selection so that the deleted
            // average's areas are shown.
            f->SelectName(QStringLiteral("(DELETED AVERAGE #001)"));
            f->AveNameListChange();
            QCOMPARE(f->lblNoRestore->isVisible(), true);
            QCOMPARE(f->CitiesList->item(0)->data(TUserDefEditForm::FlagRole).toInt(), 0);
            // A restore whose every area is gone is refused with a message; nothing is written.
            Click(f->NewButton);
            QCOMPARE(messages->shown, QStringList{"Please first add some areas to average"});
        } else if (edge == QLatin1String("switch")) {
            // With Long Beach added and not yet saved, loading deleted averages stores the live
            // average first. StoredAreas shows the save happened while the dialog is still open,
            // and the deleted one is still listed.
            messages->answer = TUserMessages::Answer::Yes;
            WhenCityDialog(QStringLiteral("long b"));
            Click(f->AddCitiesButton);
            QTest::mouseClick(f->cbLoadDeleted, Qt::LeftButton, {}, QPoint(5, f->cbLoadDeleted->height() / 2));
            QCOMPARE(StoredAreas(QStringLiteral("Brooklyn Only")),
                     (QStringList{"Brooklyn, New York", "Long Beach, California"}));
            QCOMPARE(f->AveNameList->findText(QStringLiteral("(DELETED AVERAGE #001)")) >= 0, true);
            QCOMPARE(db->UserAve().Deleted().size(), size_t(1));
        }
        // Cancel closes the editor in every row that has not returned already.
        Click(f->CancelButton);
    });
    EditUserDefAverages(nullptr, ctx, name, false);
    // Only the "switch" row writes the file; it is the one row where a save is expected.
    if (edge != QLatin1String("switch"))
        QCOMPARE(ReadDataFile(db->UserAve().FilePath()), before);
    QCOMPARE(StoredAreas(QStringLiteral("Angels")), QStringList{"Los Angeles, California"});
}

// The database is copied onto a small file system, loaded from there, and then the file system is
// made read-only. A failed save must then keep the editor's edits and leave both the file and
// memory unchanged.
void TestAverageEditor::unwritableStoreKeepsEdits()
{
    Store(QStringLiteral("Brooklyn Only"), {QStringLiteral("Brooklyn, New York")});
    Store(QStringLiteral("Angels"), {QStringLiteral("Los Angeles, California")});
    // The database on a small disk that then turns read-only.
    TTinyTmpfs disk(4096);
    // Mounting needs root, so without it the test is skipped rather than failed.
    if (!disk.isMounted())
        QSKIP("needs root to mount a small file system");
    // Every fixture file is copied, so the database loads from the small disk.
    for (const QString &name : QDir(dataDir.path()).entryList(QDir::Files))
        QVERIFY(QFile::copy(dataDir.filePath(name), disk.filePath(name)));
    TDatabaseLoadOptions options;
    options.messages = messages.get();
    // The old database is replaced, so ctx.raData must point at the new one.
    db = TRaData::Load(disk.path(), options);
    ctx.raData = db.get();
    // Made read-only only after the load, so loading succeeds but any save fails.
    QVERIFY(disk.setReadOnly(true));
    const QByteArray before = ReadDataFile(db->UserAve().FilePath());
    WhenModalUp("TUserDefEditForm", [this](QWidget *w) {
        auto *f = static_cast<TUserDefEditForm *>(w);
        // Long Beach is added, then switching to Angels tries to save the pending edit. On the
        // read-only disk the save fails, and the first message recorded is an error.
        WhenCityDialog(QStringLiteral("long b"));
        Click(f->AddCitiesButton);
        f->SelectName(QStringLiteral("Angels"));
        f->AveNameListChange();
        QCOMPARE(messages->kinds.value(0), TUserMessages::Kind::Error);
        // Still the edited average, edits pending.
        QCOMPARE(f->AveNameList->currentText(), QStringLiteral("Brooklyn Only"));
        QCOMPARE(Texts(f->CitiesList), (QStringList{"Brooklyn, New York", "Long Beach, California"}));
        QVERIFY(f->fModified);
        // Cancel then discards the unsaved edit.
        Click(f->CancelButton);
    });
    EditUserDefAverages(nullptr, ctx, QStringLiteral("Brooklyn Only"), false);
    QCOMPARE(ReadDataFile(db->UserAve().FilePath()), before);
    // Memory too: the average is priced as stored.
    QCOMPARE(StoredAreas(QStringLiteral("Brooklyn Only")), QStringList{"Brooklyn, New York"});
    int ave = 0, city = 0;
    QVERIFY(db->FindCity(QStringLiteral("Brooklyn Only, User-Defined"), ave, false, true));
    QVERIFY(db->FindCity(QStringLiteral("Brooklyn, New York"), city, false, true));
    // The average still has only Brooklyn, so its priced aveHouse equals Brooklyn's own.
    QCOMPARE(db->CityRecFromIndex(ave, false).data.aveHouse, db->CityRecFromIndex(city, false).data.aveHouse);
    // Released here, before disk goes out of scope at the closing brace, so the database does not
    // outlive its files.
    db.reset();
}

// QTEST_MAIN creates a full application object, which the widget tests need.
QTEST_MAIN(TestAverageEditor)
#include "tst_averageeditor.moc"
