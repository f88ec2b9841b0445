/*
 * Builds the dialog that picks a centre city and a radius for a radius list, with miles and
 * kilometres fields that convert into each other as the user types. The centre field is read-only:
 * a printable key there opens the city input dialog seeded with that key, and the chosen city is
 * looked up again in the city list to get its node. OK checks that a centre exists and that the
 * radius is above zero. AreaRadiusDialog runs the form while the context's radiusSetup flag is
 * raised, and copies an accepted choice both to the caller and to the context.
 */
#include "areas/ui/radiusform.h"

#include "areas/areadatabase.h"
#include "areas/ui/areadialogcontext.h"
#include "areas/ui/inputcityform.h"
#include "base/messages.h"
#include "base/textutil.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

// std::nearbyint uses the current rounding mode, by default to nearest with halves to even: 100
// miles gives 160.93, so 161 km, and 1000 miles gives 1609.3, so 1609, which is MaxKilometres.
qint64 MilesToKilometres(qint64 miles)
{
    return qint64(std::nearbyint(double(miles) * 1.6093));
}

// 161 km gives 100.04, so 100 miles, and 1609 km gives 999.78, so 1000, which is MaxMiles; the two
// limits therefore convert into each other.
qint64 KilometresToMiles(qint64 kilometres)
{
    return qint64(std::nearbyint(double(kilometres) * 0.62137));
}

TAreaRadiusForm::TAreaRadiusForm(QWidget *parent, TAreaDialogContext &ctx, TCityPtr centre, int radius)
    : QDialog(parent), ctx_(ctx)
{
    setWindowTitle(QStringLiteral("List Cities Within a Radius of Another City"));
    setObjectName(QStringLiteral("AreaRadiusForm"));
    AreaEdit = new QLineEdit(this);
    AreaEdit->setObjectName(QStringLiteral("AreaEdit"));
    // Read-only, so typed keys reach only eventFilter, which turns them into a city search instead
    // of free text.
    AreaEdit->setReadOnly(true);
    AreaEdit->setPlaceholderText(QStringLiteral("Type the first letters of the city"));
    AreaEdit->setMinimumWidth(320);
    MilesEdit = new QLineEdit(this);
    MilesEdit->setObjectName(QStringLiteral("MilesEdit"));
    MilesEdit->setMaxLength(5);
    KMEdit = new QLineEdit(this);
    KMEdit->setObjectName(QStringLiteral("KMEdit"));
    KMEdit->setMaxLength(5);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    if (ctx_.showHelp)
        connect(HelpButton, &QPushButton::clicked, this, [this] { ctx_.showHelp(HelpContext); });
    else
        HelpButton->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Center City:"), AreaEdit);
    form->addRow(QStringLiteral("&Miles:"), MilesEdit);
    form->addRow(QStringLiteral("&Kilometers:"), KMEdit);
    auto *note = new QLabel(QStringLiteral("(Distance calculated is between city centers not city boundaries)"), this);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : {OkButton, CancelButton, HelpButton})
        row->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit *e : {AreaEdit, MilesEdit, KMEdit})
        e->installEventFilter(this);
    // textEdited fires only on the user's own edits, not on setText, so each handler can rewrite
    // the other field without setting off the other handler in turn.
    connect(MilesEdit, &QLineEdit::textEdited, this, &TAreaRadiusForm::MilesEditChange);
    connect(KMEdit, &QLineEdit::textEdited, this, &TAreaRadiusForm::KMEditChange);
    connect(OkButton, &QPushButton::clicked, this, &TAreaRadiusForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TAreaRadiusForm::reject);

    // The km field is filled by calling MilesEditChange directly, since setting the miles text
    // here raises no textEdited.
    SetCentre(centre);
    MilesEdit->setText(FormatInteger(radius, 0, true));
    MilesEditChange();
    AreaEdit->setFocus();
}

int TAreaRadiusForm::miles() const
{
    // Clamped, so a field holding 2000 still reports 1000, and a negative number reports 0, which
    // OK then refuses.
    return int(std::clamp<qint64>(TextToInteger(MilesEdit->text()), 0, MaxMiles));
}

void TAreaRadiusForm::SetCentre(TCityPtr centre)
{
    fArea = centre;
    // A null centre clears the field; cursor position 0 keeps the start of a long name in view.
    AreaEdit->setText(centre ? ctx_.raData->Cities().AreaString(*centre, AreaStringLen, false) : QString());
    AreaEdit->setCursorPosition(0);
}

void TAreaRadiusForm::MilesEditChange()
{
    const qint64 m = std::clamp<qint64>(TextToInteger(MilesEdit->text()), 0, MaxMiles);
    // Typing 5000 miles is clamped to 1000 and shows 1609 km; the miles field itself keeps the
    // 5000 as typed.
    KMEdit->setText(FormatInteger(std::min<qint64>(MilesToKilometres(m), MaxKilometres), 0, true));
}

void TAreaRadiusForm::KMEditChange()
{
    const qint64 km = std::clamp<qint64>(TextToInteger(KMEdit->text()), 0, MaxKilometres);
    MilesEdit->setText(FormatInteger(std::min<qint64>(KilometresToMiles(km), MaxMiles), 0, true));
}

void TAreaRadiusForm::ChooseCentre(const QString &firstKey)
{
    TCities &cities = ctx_.raData->Cities();
    try {
        cities.FillIndex();
    } catch (const EMovaraError &) {
        // An overflow leaves the first areas indexed, as at start.
    }
    TCityDataRecord chosen;
    // No side word, no housing carried over and not a base city; a cancelled dialog or an empty
    // record keeps the previous centre.
    if (InputCity(this, ctx_, chosen, QString(), firstKey.toUpper(), false, false) != QDialog::Accepted
        || chosen.isEmpty())
        return;
    if (chosen.isUserDefined()) {
        ShowError(ctx_.Messages(), QStringLiteral("User-Defined Averages are not allowed here."));
        return;
    }
    TCityPtr node = nullptr;
    // The form holds a node of the city list, not the record, so the record is turned back into
    // its full area string and looked up; when that lookup fails, the old centre stays but focus
    // still moves to the miles field.
    const QString name = cities.AreaString(chosen.city, chosen.cntryIdx, chosen.stateIdx, AreaStringLen, false);
    if (cities.FindArea(name, node, false, true) && node)
        SetCentre(node);
    MilesEdit->setFocus();
}

bool TAreaRadiusForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter in any of the three fields moves focus onward instead of pressing the default OK
        // button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        const QString text = key->text();
        // Only a single printable character without Ctrl or Alt starts the search, so Shift for
        // capitals is allowed; the event is consumed so the read-only field never sees it.
        if (watched == AreaEdit && text.size() == 1 && text.at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ChooseCentre(text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAreaRadiusForm::OkButtonClick()
{
    // The centre is checked before the radius, so the first missing value is the one that gets the
    // focus.
    if (!fArea) {
        ShowError(ctx_.Messages(), QStringLiteral("No area specified."));
        AreaEdit->setFocus();
        return;
    }
    if (miles() <= 0) {
        ShowError(ctx_.Messages(), QStringLiteral("Radius must be a value greater than zero."));
        MilesEdit->setFocus();
        MilesEdit->selectAll();
        return;
    }
    accept();
}

int AreaRadiusDialog(QWidget *parent, TAreaDialogContext &ctx, TCityPtr &centre, int &radius)
{
    // Raises ctx.radiusSetup for the life of the dialog and lowers it on every way out, including
    // an exception from exec.
    struct TFlag
    {
        bool &flag;
        explicit TFlag(bool &f) : flag(f) { flag = true; }
        ~TFlag() { flag = false; }
    } setup(ctx.radiusSetup);
    TAreaRadiusForm form(parent, ctx, centre, radius);
    const int result = form.exec();
    if (result == QDialog::Accepted) {
        // miles() is clamped and OK refused zero, so the radius stored here lies between 1 and
        // MaxMiles.
        centre = ctx.lastRadiusCentre = form.centre();
        radius = ctx.lastRadius = form.miles();
    }
    return result;
}
