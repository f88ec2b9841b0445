/*
 * Shows and edits the personal data printed in report headers. Eleven line edits are tied by index
 * to fContext.personalization.entries. FillEdits copies the entries into the edits; CollectEdits
 * copies the edits back and sets fModified when any text differs. PersonalizeReport calls
 * FillEdits before exec and CollectEdits only after OK, so Cancel leaves the entries as FillEdits
 * left them. Load and Default refill the edits from a file. Save collects first, so the file holds
 * what is on screen. Files are chosen through chooseOpenFile and chooseSaveFile, so those can be
 * swapped out.
 */
#include "report/ui/personalize.h"

#include "base/messages.h"
#include "base/ui/filedialogs.h"
#include "report/reportcontext.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// EditNames, EditLabels, the edits and the entries all share one index: position k names, labels
// and fills entries[k]. Both tables must keep the 11 items the loops expect.
const char *const EditNames[11] = {"fName", "lName", "title", "company", "address", "city",
                                   "state", "zip", "Phone", "Fax", "EMail"};
const char *const EditLabels[11] = {"First Name:", "Last Name:", "Title:", "Company:", "Address:", "City:",
                                    "State:", "ZIP:", "Phone:", "Fax:", "E-Mail:"};

// A Phone or Fax entry counts as filled only if this finds a digit. For example, fourteen blanks
// have none, so CollectEdits empties them.
bool HasDigit(const QString &s)
{
    for (const QChar c : s)
        if (c.isDigit())
            return true;
    return false;
}

} // namespace

TPersonalizeForm::TPersonalizeForm(TReportContext &context, QWidget *parent) : QDialog(parent), fContext(context)
{
    setObjectName(QStringLiteral("PersonalizeForm"));
    setWindowTitle(QStringLiteral("Personalize Report"));
    auto *main = new QHBoxLayout(this);
    auto *grid = new QGridLayout;
    // Row k of the grid holds label and edit k. Chaining the tab order by index makes Tab follow
    // the entry order.
    for (int k = 0; k < 11; ++k) {
        auto *label = new QLabel(QLatin1String(EditLabels[k]), this);
        edits[size_t(k)] = new QLineEdit(this);
        edits[size_t(k)]->setObjectName(QLatin1String(EditNames[k]));
        // The 80-character cap matches the left(80) cut in CollectEdits.
        edits[size_t(k)]->setMaxLength(80);
        label->setBuddy(edits[size_t(k)]);
        grid->addWidget(label, k, 0);
        grid->addWidget(edits[size_t(k)], k, 1);
        if (k > 0)
            setTabOrder(edits[size_t(k - 1)], edits[size_t(k)]);
    }
    main->addLayout(grid, 1);
    auto *buttons = new QVBoxLayout;
    auto add = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // No button takes the default role, so Return reaches keyPressEvent and moves focus
        // instead of pressing a button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OkButton = add("OkButton", QStringLiteral("OK"));
    LoadButton = add("LoadButton", QStringLiteral("&Load"));
    SaveButton = add("SaveButton", QStringLiteral("&Save"));
    Button1 = add("Button1", QStringLiteral("&Default"));
    ClearAllBtn = add("ClearAllBtn", QStringLiteral("Clear &All"));
    CancelButton = add("CancelButton", QStringLiteral("Cancel"));
    HelpButton = add("HelpButton", QStringLiteral("&Help"));
    buttons->addStretch();
    main->addLayout(buttons);

    chooseOpenFile = [this] {
        return AskFileToOpen(this, {QStringLiteral("Load Personalized Data From a File"),
                                    {QStringLiteral("Personalized Data File (*.PRF *.prf)"),
                                     QStringLiteral("Old Personalized Data Files (*.PDF *.pdf)")},
                                    QStringLiteral("PDF"),
                                    {}});
    };
    chooseSaveFile = [this] {
        return AskFileToSave(this, {QStringLiteral("Save Personalized Data To a File"),
                                    {QStringLiteral("Personalized Data File (*.PRF *.prf)")},
                                    QStringLiteral("PDF"),
                                    {}});
    };

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // An empty name means the chooser was cancelled, so nothing is loaded.
    connect(LoadButton, &QPushButton::clicked, this, [this] {
        const QString fn = chooseOpenFile();
        if (!fn.isEmpty())
            LoadFile(fn);
    });
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        const QString fn = chooseSaveFile();
        if (!fn.isEmpty())
            SaveFile(fn);
    });
    connect(Button1, &QPushButton::clicked, this, [this] { DefaultClick(); });
    connect(ClearAllBtn, &QPushButton::clicked, this, [this] { ClearAllClick(); });
    // Help does nothing unless a handler is installed.
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        if (fContext.showHelp)
            fContext.showHelp(10375);
    });
}

void TPersonalizeForm::FillEdits()
{
    auto &e = fContext.personalization.entries;
    // A blank Phone or Fax becomes 14 spaces in the stored entry itself, not only in the edit.
    for (int k : {int(TPersonalization::Phone), int(TPersonalization::Fax)})
        if (e[size_t(k)].trimmed().isEmpty())
            e[size_t(k)] = QString(14, QLatin1Char(' '));
    for (int k = 0; k < 11; ++k)
        edits[size_t(k)]->setText(e[size_t(k)]);
}

void TPersonalizeForm::CollectEdits()
{
    auto &e = fContext.personalization.entries;
    fModified = false;
    for (int k = 0; k < 11; ++k) {
        const QString text = edits[size_t(k)]->text().left(80);
        // A padded blank that is left alone compares equal to its entry, so it does not count as a
        // change.
        if (text != e[size_t(k)])
            fModified = true;
        e[size_t(k)] = text;
    }
    // This runs after fModified is settled, so emptying a digitless Phone or Fax (for example 14
    // blanks becoming "") is never counted as an edit.
    for (int k : {int(TPersonalization::Phone), int(TPersonalization::Fax)})
        if (!HasDigit(e[size_t(k)]))
            e[size_t(k)].clear();
}

void TPersonalizeForm::LoadFile(const QString &fileName)
{
    // Load reports its own failure through Messages. When it fails, the edits keep their text.
    if (!fContext.personalization.Load(fileName, fContext.Messages()))
        return;
    FillEdits();
    update();
}

void TPersonalizeForm::DefaultClick()
{
    LoadFile(TPersonalization::DefaultFile(fContext.ProgramDir()));
}

void TPersonalizeForm::SaveFile(const QString &fileName)
{
    // Collecting first also updates the entries and fModified, even if Save then fails.
    CollectEdits();
    fContext.personalization.Save(fileName, fContext.Messages());
}

void TPersonalizeForm::ClearAllClick()
{
    // Only the edits are cleared. The entries change only when the edits are collected, after OK
    // or Save.
    for (QLineEdit *e : edits)
        e->clear();
}

void TPersonalizeForm::keyPressEvent(QKeyEvent *event)
{
    // Enter moves to the next field, as in a paper form.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // Every other key, Escape included, gets QDialog's handling.
    QDialog::keyPressEvent(event);
}

void PersonalizeReport(TReportContext &context, QWidget *parent)
{
    TPersonalizeForm form(context, parent);
    form.FillEdits();
    // On Cancel or close the edits are never collected, and the function returns here.
    if (form.exec() != QDialog::Accepted)
        return;
    form.CollectEdits();
    if (!form.fModified)
        return;
    // Any change marks the personalization as no longer the default.
    context.personalization.isDefault = false;
    if (context.Messages().ask(QStringLiteral("Would you like to save changes to a file?"), false,
                               TUserMessages::Answer::Yes) == TUserMessages::Answer::Yes) {
        // Only a Yes answer opens the chooser, and an empty name saves nothing. The entries are
        // already updated either way.
        const QString fn = form.chooseSaveFile();
        if (!fn.isEmpty())
            form.SaveFile(fn);
    }
}
