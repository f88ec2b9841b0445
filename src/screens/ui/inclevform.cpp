/*
 * Runs the "Modify Income Levels" dialog: five number boxes are loaded from the table's levels,
 * checked against its limits and written back on OK. Edit builds the dialog on the stack, connects
 * Help only when a callback is given and reports whether the dialog was accepted. earnModified
 * records whether anything changed, whether through editingFinished, Default or a box still
 * modified at OK. accept checks every box before it writes any level, so one bad value leaves the
 * table untouched, and it calls SetEarnRec only after all five levels are set.
 */
#include "screens/ui/inclevform.h"

#include "base/messages.h"
#include "base/textutil.h"
#include "screens/table/citytable.h"
#include "screens/ui/twocityform.h"

#include <QGridLayout>
#include <cmath>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TIncLevForm::TIncLevForm(TCityTable &table, TUserMessages &messages, QWidget *parent)
    : QDialog(parent), table_(table), messages_(messages)
{
    setObjectName(QStringLiteral("IncLevForm"));
    setWindowTitle(QStringLiteral("Modify Income Levels"));
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    auto *layout = new QVBoxLayout(this);
    IncLevLabel = new QLabel(QStringLiteral("Base City Income Levels in ") + table.CurrencyName(), this);
    IncLevLabel->setObjectName(QStringLiteral("IncLevLabel"));
    layout->addWidget(IncLevLabel);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        auto *box = new TNumberField(i + 1, 12, true, this);
        box->setObjectName(QStringLiteral("NumEdit%1").arg(i + 1));
        box->setValue(table.Earn(i + 1).v.toLongDouble());
        // isModified skips boxes the user only passed through, so only an edited box sets the flag
        // and gets checked. A failed check here only warns; accept checks the value again.
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            if (box->isModified()) {
                earnModified = true;
                CheckBox(box);
            }
        });
        grid->addWidget(new QLabel(QStringLiteral("Level %1:").arg(i + 1), this), i, 0);
        grid->addWidget(box, i, 1);
        NumEdit[size_t(i)] = box;
    }
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Without this a button that takes focus would become the default one, and Enter would
        // press it instead of OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OkButton = button(QStringLiteral("OK"), "OkButton");
    // Enter takes the levels, as in every dialog; Tab moves between them.
    OkButton->setDefault(true);
    CancelButton = button(QStringLiteral("Cancel"), "CancelButton");
    DefaultButton = button(QStringLiteral("&Default"), "DefaultButton");
    HelpButton = button(QStringLiteral("&Help"), "HelpButton");
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &TIncLevForm::accept);
    connect(CancelButton, &QPushButton::clicked, this, &TIncLevForm::reject);
    connect(DefaultButton, &QPushButton::clicked, this, &TIncLevForm::DefaultButtonClick);
}

bool TIncLevForm::Edit(TCityTable &table, TUserMessages &messages, QWidget *parent,
                       const std::function<void(int)> &showHelp)
{
    TIncLevForm form(table, messages, parent);
    // The help callback gets this dialog's topic; with no callback the Help button is hidden
    // rather than left doing nothing.
    if (showHelp)
        connect(form.HelpButton, &QPushButton::clicked, &form, [showHelp] { showHelp(10350); });
    else
        form.HelpButton->hide();
    return form.exec() == QDialog::Accepted;
}

bool TIncLevForm::CheckBox(TNumberField *box)
{
    const long double v = box->value();
    // The limits are shown and compared as the whole numbers the boxes hold.
    const long double lo = std::round(table_.MinLevel()), hi = std::round(table_.MaxLevel());
    if (v == 0 || (v >= lo && v <= hi))
        return true;
    ShowError(messages_, QStringLiteral("An income level must be 0 or between %1 and %2 %3.")
                             .arg(FormatNumber(lo, 0, 0, true), FormatNumber(hi, 0, 0, true), table_.CurrencyName()));
    // Focus and selection go back to the bad box so that typing replaces its value.
    box->setFocus();
    box->selectAll();
    return false;
}

void TIncLevForm::DefaultButtonClick()
{
    for (int i = 0; i < 5; ++i)
        NumEdit[size_t(i)]->setValue(table_.DefaultLevel(i + 1));
    // Default counts as a change even when the values match the current ones, so OK still writes
    // them.
    earnModified = true;
}

void TIncLevForm::accept()
{
    // A box still being typed in counts as left.
    for (TNumberField *box : NumEdit)
        if (box->isModified())
            earnModified = true;
    // OK with nothing changed ends as Cancel, so Edit returns false.
    if (!earnModified) {
        reject();
        return;
    }
    // The check stops at the first bad box and shows one message; no level has been written yet.
    for (TNumberField *box : NumEdit)
        if (!CheckBox(box))
            return;
    for (int i = 0; i < 5; ++i)
        table_.SetLevel(i + 1, NumEdit[size_t(i)]->value());
    table_.SetEarnRec();
    QDialog::accept();
}
