/*
 * Builds the update chooser: a checkable list of the products whose info is marked Updateable,
 * each item holding its product number and rounded size in data roles, with select-all and
 * select-none boxes, a notes panel and an acknowledgement box. FillList fills the list once from
 * the context, and every change of a check state ends in Recompute, which totals the sizes, keeps
 * the two summary boxes in step and enables the install button only when the notes are
 * acknowledged and at least one item is checked. The updating_ flag silences ItemChanged while the
 * form itself changes check states. Button1Click records the checked numbers in the context, runs
 * OpenDownloads and closes the dialog as accepted.
 */
#include "updater/ui/mainform.h"

#include "base/messages.h"
#include "base/settings.h"
#include "updater/ui/downloadform.h"
#include "updater/selection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The product number is 1-based, matching context_.infos[n - 1] in FillList; the megabyte value is
// read back both by the delegate and by Recompute, so both show the same rounded figure.
constexpr int kNumberRole = Qt::UserRole;
constexpr int kMBsRole = Qt::UserRole + 1;

// The size column starts at 65 % of the item's width.
class SizeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the default item (text and check box) first and then overlays the size, in the text
    // colour that matches the selection state; save and restore keep the pen change from reaching
    // the next item. For a row 400 pixels wide starting at x 0, the size text begins at x 260.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        QRect r = option.rect;
        r.setLeft(r.left() + r.width() * 65 / 100);
        painter->save();
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                    : QPalette::Text));
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                          QString::number(index.data(kMBsRole).toLongLong()) + QStringLiteral(" MBs"));
        painter->restore();
    }
};

void setBold(QWidget *w, bool bold)
{
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}
}  // namespace

// std::nearbyint uses the current rounding mode, which is round-half-to-even by default: 1572864
// bytes (1.5 MiB) gives 2, and 2621440 bytes (2.5 MiB) also gives 2.
qint64 RoundedMBs(qint64 bytes)
{
    return qint64(std::nearbyint(double(bytes) / 1024.0 / 1024.0));
}

TMainForm::TMainForm(TUpdaterContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      context_(context)
{
    setWindowTitle(QStringLiteral("KVO's Update Program"));
    resize(562, 419);

    auto *header = new QLabel(QStringLiteral("A more recent version for one or more of KVO's Ventrixs is available."), this);
    setBold(header, true);
    cbAll = new QCheckBox(QStringLiteral("Select All"), this);
    cbNone = new QCheckBox(QStringLiteral("Unselect All"), this);
    cbAutoCheckUpdates = new QCheckBox(QStringLiteral("Automatically Check for Updates"), this);
    cbAutoCheckUpdates->setChecked(settings::AutoCheckOn());
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(cbAll);
    boxes->addWidget(cbNone);
    boxes->addStretch();
    boxes->addWidget(cbAutoCheckUpdates);

    clbVentrixs = new QListWidget(this);
    clbVentrixs->setItemDelegate(new SizeDelegate(clbVentrixs));
    lblTotalMBs = new QLabel(this);

    auto *noteHeader = new QLabel(QStringLiteral("Please Note:"), this);
    setBold(noteHeader, true);
    noteHeader->setStyleSheet(QStringLiteral("color: maroon"));
    Notes = new QPlainTextEdit(this);
    Notes->setReadOnly(true);
    Notes->setPlainText(QStringLiteral(
        "1. An update may install new datasets, which can change the results of work in progress.\n"
        "2. If the program is installed on a network drive and you do not normally install updates, "
        "choose \"Close\" and contact the person who does.\n"
        "3. Choose \"Close\" if you do not want to update now. For help, contact KVO's technical support."));

    cbYes = new QCheckBox(QStringLiteral("Yes, I read the notes above."), this);
    setBold(cbYes, true);
    Button1 = new QPushButton(QStringLiteral("Download && Install the newest versions of the Selected Product(s)"), this);
    setBold(Button1, true);
    Button2 = new QPushButton(QStringLiteral("Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(boxes);
    layout->addWidget(clbVentrixs, 2);
    layout->addWidget(lblTotalMBs);
    layout->addWidget(noteHeader);
    layout->addWidget(Notes, 1);
    layout->addWidget(cbYes);
    layout->addLayout(buttons);

    // The default action opens the download window as a modal child of this form. It hides this
    // form first, so only the download window shows, and exec returns when that window closes.
    OpenDownloads = [this](TUpdaterContext &ctx) {
        TUpdateDownloadForm form(ctx, this);
        hide();
        form.exec();
    };

    connect(cbAll, &QCheckBox::clicked, this, &TMainForm::cbAllClick);
    connect(cbNone, &QCheckBox::clicked, this, &TMainForm::cbNoneClick);
    // The setting is written at once on every click, separately from the product selection and
    // from whether the form is later accepted.
    connect(cbAutoCheckUpdates, &QCheckBox::clicked, this, [](bool on) { settings::WriteAutoCheck(on); });
    connect(clbVentrixs, &QListWidget::itemChanged, this, &TMainForm::ItemChanged);
    // Ticking the acknowledgement drops its bold emphasis and re-evaluates whether the install
    // button may be enabled; unticking restores both.
    connect(cbYes, &QCheckBox::toggled, this, [this](bool on) {
        setBold(cbYes, !on);
        Recompute();
    });
    connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Filled after the itemChanged connection exists; updating_ inside FillList keeps the initial
    // check states from reaching ItemChanged and its confirmation prompt.
    FillList();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With the win2 switch the form starts the install on its own the first time it is shown.
    // filled_ keeps any later show from doing it again, and the zero-delay timer lets the show
    // finish before Button1Click hides and accepts the form.
    if (context_.commandLine.win2 && !filled_) {
        filled_ = true;
        QTimer::singleShot(0, this, &TMainForm::Button1Click);
    }
}

void TMainForm::FillList()
{
    updating_ = true;
    clbVentrixs->clear();
    const bool all = context_.commandLine.all;
    for (int n = 1; n <= kProductCount; ++n) {
        const TUpdateInfo &info = context_.infos[n - 1];
        if (!info.Updateable)
            continue;
        // Falls back to the product table's name when the release info carries no description.
        auto *item = new QListWidgetItem(info.AppDesc.isEmpty() ? Product(n).name : info.AppDesc, clbVentrixs);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // With the all switch every item starts unchecked; otherwise every item starts checked.
        item->setCheckState(all ? Qt::Unchecked : Qt::Checked);
        item->setData(kNumberRole, n);
        item->setData(kMBsRole, RoundedMBs(info.UpdSize));
    }
    updating_ = false;
    Recompute();
}

// Product numbers of the checked items, in list order; an empty list when nothing is checked.
QList<int> TMainForm::checkedNumbers() const
{
    QList<int> numbers;
    for (int i = 0; i < clbVentrixs->count(); ++i)
        if (clbVentrixs->item(i)->checkState() == Qt::Checked)
            numbers.append(clbVentrixs->item(i)->data(kNumberRole).toInt());
    return numbers;
}

void TMainForm::Recompute()
{
    // Sizes are summed from the already rounded per-item megabytes. With items of 120 and 35 MB
    // and only the first checked, the label reads "120 MBs Selected of 155 MBs Total".
    qint64 selected = 0;
    qint64 total = 0;
    int checked = 0;
    for (int i = 0; i < clbVentrixs->count(); ++i) {
        const QListWidgetItem *item = clbVentrixs->item(i);
        const qint64 mbs = item->data(kMBsRole).toLongLong();
        total += mbs;
        if (item->checkState() == Qt::Checked) {
            selected += mbs;
            ++checked;
        }
    }
    lblTotalMBs->setText(QStringLiteral("%1 MBs Selected of %2 MBs Total").arg(selected).arg(total));
    // Select All is ticked only for a non-empty list with every item checked, whereas Unselect All
    // is ticked whenever nothing is checked, which includes an empty list.
    cbAll->setChecked(clbVentrixs->count() > 0 && checked == clbVentrixs->count());
    cbNone->setChecked(checked == 0);
    Button1->setEnabled(cbYes->isChecked() && checked > 0);
}

// Checks every item under updating_, so ItemChanged neither prompts nor recomputes per item. The
// single Recompute at the end also re-ticks the box if the click had just unticked it.
void TMainForm::cbAllClick()
{
    updating_ = true;
    for (int i = 0; i < clbVentrixs->count(); ++i)
        clbVentrixs->item(i)->setCheckState(Qt::Checked);
    updating_ = false;
    Recompute();
}

void TMainForm::cbNoneClick()
{
    updating_ = true;
    for (int i = 0; i < clbVentrixs->count(); ++i)
        clbVentrixs->item(i)->setCheckState(Qt::Unchecked);
    updating_ = false;
    Recompute();
}

// Unchecking Terrasol or Lumora asks for confirmation, with No as the default. Any answer other
// than Yes re-checks the item under updating_, so this handler is not entered again, and returns
// without Recompute because the totals are unchanged.
void TMainForm::ItemChanged(QListWidgetItem *item)
{
    if (updating_)
        return;
    const int n = item->data(kNumberRole).toInt();
    if (item->checkState() == Qt::Unchecked && (n == kTerrasol || n == kLumora)) {
        const auto answer = context_.Messages().ask(
            QStringLiteral("Some Ventrixs may need this to be installed to be fully functional.\r\r"
                           "Are you sure you want to uncheck this?")
                .replace(QLatin1Char('\r'), QLatin1Char('\n')),
            false, TUserMessages::Answer::No);
        if (answer != TUserMessages::Answer::Yes) {
            updating_ = true;
            item->setCheckState(Qt::Checked);
            updating_ = false;
            return;
        }
    }
    Recompute();
}

void TMainForm::Button1Click()
{
    // There is no split administrator token here, so no elevated restart.
    MarkSelection(context_, checkedNumbers());
    // OpenDownloads may be empty; the form then only records the selection and accepts.
    if (OpenDownloads)
        OpenDownloads(context_);
    accept();
}
