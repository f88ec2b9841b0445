/*
 * Builds the window that sends report files by e-mail or exports them as PDF copies. TfrmBaseEmail
 * lays out one check box per slot, the address and message fields, a page for desktop mail and one
 * for SMTP, and a preview tab bar whose tabs mirror the checked boxes. After construction
 * UseTransport must run first: it places the fields on the page that matches the transport, or
 * switches to export mode when there is none. SetSlots then binds file paths to slots by tag. Each
 * click on a box recomputes the total size, adds or removes its preview tab and reloads the
 * preview. TfrmEmail supplies the variant's caption, slot names and first checks, remembers the
 * checks on close, and adds the log files to the message and the size.
 */
#include "email/ui/emailform.h"

#include "base/fileutil.h"
#include "base/messages.h"
#include "base/modules.h"
#include "base/ui/pdfview.h"
#include "email/smtpmail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Inserts a comma every three digits counting from the right: 1234567 gives "1,234,567", and 999
// gets none.
QString groupedThousands(qint64 value)
{
    QString digits = QString::number(value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

}  // namespace

TfrmBaseEmail::TfrmBaseEmail(const QString &caption, const QStringList &slotCaptions, TUserMessages &messages,
                             QWidget *parent)
    : QDialog(parent), messages_(messages)
{
    setWindowTitle(QStringLiteral("Send An Ventrix E-Mail"));
    setWindowTitle(caption);
    // The last title set wins; showEvent replaces it again in export mode.
    resize(577, 450);

    gbAttachments = new QGroupBox(QStringLiteral("Attachments"));
    auto *boxes = new QGridLayout(gbAttachments);
    // Each box carries its slot index as "Tag" and sits three to a row, so tag 4 lands at row 1,
    // column 1.
    for (int tag = 0; tag < slotCaptions.size(); ++tag) {
        auto *box = new QCheckBox(slotCaptions[tag]);
        box->setProperty("Tag", tag);
        box->setObjectName(QStringLiteral("cbAttachment%1").arg(tag + 1));
        boxes->addWidget(box, tag / 3, tag % 3);
        // clicked fires only on user action, not on setChecked, so code that checks boxes must
        // update tabs and size itself.
        connect(box, &QCheckBox::clicked, this, [this, box] { cbAttachment1Click(box); });
        AttachmentBoxes << box;
    }

    Recipient = new QLineEdit;
    CC = new QLineEdit;
    BCC = new QLineEdit;
    MessageSubject = new QLineEdit;
    MessageText = new QPlainTextEdit;
    MessageText->setLineWrapMode(QPlainTextEdit::NoWrap);
    lblMessage = new QLabel(QStringLiteral("&Message (optional):"));
    lblMessage->setBuddy(MessageText);

    // Two "E-Mail" pages exist; UseTransport hides the one that does not match the transport.
    PageControl1 = new QTabWidget;
    tsMAPI = new QWidget;
    tsSMTP = new QWidget;
    tsPreview = new QWidget;
    PageControl1->addTab(tsMAPI, QStringLiteral("E-Mail"));
    PageControl1->addTab(tsSMTP, QStringLiteral("E-Mail"));
    PageControl1->addTab(tsPreview, QStringLiteral("Attachment Preview"));

    // The user's own mail program: no address book to open here.
    lblMapiHint = new QLabel(QStringLiteral("Type one or more addresses, separated by \";\". Your mail program opens "
                                            "the message so that you can check and send it."));
    lblMapiHint->setWordWrap(true);
    cbDataManager = new QCheckBox(QStringLiteral("KVO Data Manager"));
    cbProgrammingManager = new QCheckBox(QStringLiteral("KVO Programming Manager"));
    ToButton = new QToolButton;
    ToButton->setText(QStringLiteral("&To:"));
    CCButton = new QToolButton;
    CCButton->setText(QStringLiteral("&Cc:"));
    BCCButton = new QToolButton;
    BCCButton->setText(QStringLiteral("&Bcc:"));
    for (QToolButton *b : {ToButton, CCButton, BCCButton}) {
        b->setAutoRaise(true);
        b->setToolTip(QStringLiteral("There is no address book here: type the addresses"));
    }
    auto *mapi = new QVBoxLayout(tsMAPI);
    mapi->addWidget(lblMapiHint);
    auto *mapiBoxes = new QHBoxLayout;
    mapiBoxes->addWidget(cbDataManager);
    mapiBoxes->addWidget(cbProgrammingManager);
    mapiBoxes->addStretch();
    mapi->addLayout(mapiBoxes);

    btnFrom = new QPushButton(QStringLiteral("From:"));
    cbFrom = new QComboBox;
    cbDataManager2 = new QCheckBox(QStringLiteral("KVO Data Manager"));
    cbProgrammingManager2 = new QCheckBox(QStringLiteral("KVO Programming Manager"));
    auto *smtp = new QVBoxLayout(tsSMTP);
    auto *fromRow = new QHBoxLayout;
    fromRow->addWidget(btnFrom);
    fromRow->addWidget(cbFrom, 1);
    smtp->addLayout(fromRow);
    smtp->addWidget(new QLabel(QStringLiteral("Click \"From\" to enter or edit your e-mail account information")));
    auto *smtpBoxes = new QHBoxLayout;
    smtpBoxes->addWidget(cbDataManager2);
    smtpBoxes->addWidget(cbProgrammingManager2);
    smtpBoxes->addStretch();
    smtp->addLayout(smtpBoxes);

    // The pane holds the preview tab bar and, later, the viewer; export mode moves it out of the
    // preview page into the main layout.
    previewPane_ = new QWidget;
    TabControl1 = new QTabBar;
    TabControl1->setExpanding(false);
    previewLayout_ = new QVBoxLayout(previewPane_);
    previewLayout_->setContentsMargins(0, 0, 0, 0);
    previewLayout_->setSpacing(0);
    previewLayout_->addWidget(TabControl1);
    auto *previewPage = new QVBoxLayout(tsPreview);
    previewPage->addWidget(previewPane_);

    btnSendEmail = new QPushButton(QStringLiteral("&Send E-Mail"));
    QFont bold = btnSendEmail->font();
    bold.setBold(true);
    bold.setPointSize(13);
    btnSendEmail->setFont(bold);
    btnClose = new QPushButton(QStringLiteral("Close"));
    // Close is shown only in export mode.
    btnClose->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSendEmail);
    bottom->addStretch();
    bottom->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbAttachments);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);

    // Tab changes reload the preview. AddOrRemovePDFPreviewTab blocks this signal, and its callers
    // reload themselves.
    connect(TabControl1, &QTabBar::currentChanged, this, [this] { LoadPDFFile(); });
    // One button serves both modes; ExportMode is fixed by UseTransport.
    connect(btnSendEmail, &QPushButton::clicked, this, [this] {
        if (ExportMode)
            exportFiles();
        else
            btnSendEmailClick();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Each page has its own pair of boxes; both pairs add or remove the same address in the To
    // field.
    connect(cbDataManager, &QCheckBox::clicked, this, [this](bool on) { supportToggled(DataManager, on); });
    connect(cbDataManager2, &QCheckBox::clicked, this, [this](bool on) { supportToggled(DataManager, on); });
    connect(cbProgrammingManager, &QCheckBox::clicked, this,
            [this](bool on) { supportToggled(ProgrammingManager, on); });
    connect(cbProgrammingManager2, &QCheckBox::clicked, this,
            [this](bool on) { supportToggled(ProgrammingManager, on); });
    // Lets the transport react to typed addresses; Email is null in export mode.
    for (QLineEdit *e : {Recipient, CC, BCC}) {
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (Email)
                Email->AddressEditBoxExit();
        });
    }
    // The field numbers 0, 1 and 2 stand for To, Cc and Bcc.
    const auto addressBook = [this](int field) {
        if (Email)
            Email->ShowAddressBook(field);
    };
    connect(ToButton, &QToolButton::clicked, this, [addressBook] { addressBook(0); });
    connect(CCButton, &QToolButton::clicked, this, [addressBook] { addressBook(1); });
    connect(BCCButton, &QToolButton::clicked, this, [addressBook] { addressBook(2); });
}

TfrmBaseEmail::~TfrmBaseEmail()
{
    if (PreviewPDF)
        PreviewPDF->close();
}

bool TfrmBaseEmail::ensurePreview()
{
    // The module is loaded only once: after the first call either the viewer or the message label
    // exists, and the cached answer is returned without a retry.
    if (PreviewPDF || PreviewMessage)
        return PreviewPDF != nullptr;
    QString error;
    auto *module = LoadModuleAs<TPdfModule>(ModulesFolder, QString::fromLatin1(PdfModuleName),
                                            QString::fromLatin1(PdfModuleDescription), error);
    if (module)
        PreviewPDF = module->createPreview(previewPane_);
    if (PreviewPDF) {
        previewLayout_->addWidget(PreviewPDF->widget(), 1);
        return true;
    }
    // The files can still be sent or exported; only the preview is missing.
    PreviewMessage = new QLabel(QStringLiteral("No preview: ") + error, previewPane_);
    PreviewMessage->setObjectName(QStringLiteral("PreviewMessage"));
    PreviewMessage->setWordWrap(true);
    PreviewMessage->setAlignment(Qt::AlignCenter);
    previewLayout_->addWidget(PreviewMessage, 1);
    return false;
}

QString TfrmBaseEmail::To() const { return Recipient->text(); }
QString TfrmBaseEmail::Cc() const { return CC->text(); }
QString TfrmBaseEmail::Bcc() const { return BCC->text(); }
QString TfrmBaseEmail::Subject() const { return MessageSubject->text(); }
QString TfrmBaseEmail::Body() const { return MessageText->toPlainText(); }
void TfrmBaseEmail::SetTo(const QString &text) { Recipient->setText(text); }
void TfrmBaseEmail::SetCc(const QString &text) { CC->setText(text); }
void TfrmBaseEmail::SetBcc(const QString &text) { BCC->setText(text); }
void TfrmBaseEmail::FocusTo() { Recipient->setFocus(); }

// For SMTP each field gets a plain label; for desktop mail the To, Cc and Bcc tool buttons take
// the label column. The grid, message label and text go below the page's existing rows.
void TfrmBaseEmail::placeFields(bool smtp)
{
    auto *grid = new QGridLayout;
    const QList<QLineEdit *> edits{Recipient, CC, BCC, MessageSubject};
    if (smtp) {
        const QStringList labels{QStringLiteral("To:"), QStringLiteral("CC:"), QStringLiteral("BCC:"),
                                 QStringLiteral("S&ubject:")};
        for (int i = 0; i < edits.size(); ++i) {
            auto *label = new QLabel(labels[i]);
            label->setBuddy(edits[i]);
            grid->addWidget(label, i, 0);
            grid->addWidget(edits[i], i, 1);
        }
    } else {
        grid->addWidget(ToButton, 0, 0);
        grid->addWidget(CCButton, 1, 0);
        grid->addWidget(BCCButton, 2, 0);
        auto *subject = new QLabel(QStringLiteral("S&ubject:"));
        subject->setBuddy(MessageSubject);
        grid->addWidget(subject, 3, 0);
        for (int i = 0; i < edits.size(); ++i)
            grid->addWidget(edits[i], i, 1);
    }
    // Relies on both pages having been given a QVBoxLayout in the constructor.
    auto *page = static_cast<QVBoxLayout *>((smtp ? tsSMTP : tsMAPI)->layout());
    page->addLayout(grid);
    page->addWidget(lblMessage);
    page->addWidget(MessageText, 1);
}

void TfrmBaseEmail::UseTransport(TEmailBaseObject *email, TSMTPEmail *smtp)
{
    Email = email;
    ExportMode = email == nullptr;
    if (ExportMode) {
        // The preview takes the page control's place.
        PageControl1->hide();
        // Index 1 is just below the attachments group, where the page control sat.
        static_cast<QVBoxLayout *>(layout())->insertWidget(1, previewPane_, 1);
        btnSendEmail->setText(QStringLiteral("Export"));
        // Enter exports, as a dialog's default button does.
        btnSendEmail->setDefault(true);
        btnClose->show();
        return;
    }
    placeFields(smtp != nullptr);
    if (smtp) {
        // Hides the desktop page; the extra 20 pixels make room for the From row.
        PageControl1->setTabVisible(0, false);
        resize(width(), height() + 20);
        smtp->SetEditsSMTP(this);
        // activated fires only on user choice, so refills by the prompt object do not reach
        // FromChanged.
        connect(cbFrom, &QComboBox::activated, this, [smtp](int index) { smtp->FromChanged(index); });
        connect(btnFrom, &QPushButton::clicked, this, [smtp] { smtp->GetEmailAccount(); });
        PageControl1->setCurrentIndex(1);
    } else {
        PageControl1->setTabVisible(1, false);
        Email->SetEdits(this);
        PageControl1->setCurrentIndex(0);
    }
    Recipient->setFocus();
}

void TfrmBaseEmail::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Replaces the caption in export mode, since the variant's caption speaks of e-mail.
    if (ExportMode)
        setWindowTitle(QStringLiteral("Export to PDF"));
}

// Finds the box by its Tag property, or returns null when none has that tag.
QCheckBox *TfrmBaseEmail::AttachmentCheckBox(int tag) const
{
    QCheckBox *found = nullptr;
    for (QCheckBox *box : AttachmentBoxes) {
        if (box->property("Tag").toInt() == tag)
            found = box;
    }
    return found;
}

void TfrmBaseEmail::InitAttachmentCheckboxes(const QList<bool> &checks)
{
    // Applies as many values as both lists hold; disabled boxes are left alone. Signals are
    // blocked, so the preview tab is added explicitly for each checked box.
    for (int i = 0; i < checks.size() && i < AttachmentBoxes.size(); ++i) {
        QCheckBox *box = AttachmentBoxes[i];
        if (!box->isEnabled())
            continue;
        const QSignalBlocker block(box);
        box->setChecked(checks[i]);
        if (box->isChecked())
            AddOrRemovePDFPreviewTab(box);
    }
}

void TfrmBaseEmail::StoreCheckBoxChecks(QList<bool> &checks) const
{
    // Writes only as many entries as both lists hold; the rest keep their values, which done seeds
    // with the variant's first checks.
    for (int i = 0; i < checks.size() && i < AttachmentBoxes.size(); ++i)
        checks[i] = AttachmentBoxes[i]->isChecked();
}

void TfrmBaseEmail::SetSlots(const QStringList &paths)
{
    // Attachments is indexed by tag, one entry per box, padded with empty paths when fewer are
    // given.
    Attachments.clear();
    for (int tag = 0; tag < AttachmentBoxes.size(); ++tag) {
        const QString path = tag < paths.size() ? paths[tag] : QString();
        Attachments << path;
        QCheckBox *box = AttachmentCheckBox(tag);
        // An empty slot loses its check and its preview tab and is disabled; boxes with a path are
        // not re-enabled here.
        if (path.isEmpty() && box) {
            if (box->isChecked()) {
                box->setChecked(false);
                AddOrRemovePDFPreviewTab(box);
            }
            box->setEnabled(false);
        }
    }
    if (TabControl1->count() > 0)
        TabControl1->setCurrentIndex(0);
    // Null sender: only the size title and the preview are refreshed, no tab changes.
    cbAttachment1Click(nullptr);
}

QString TfrmBaseEmail::SizeCaption() const
{
    // The group title carries the computed size, so it doubles as the size caption.
    return gbAttachments->title();
}

// Sums the checked, non-empty slot files and lets the subclass add to the total. It shows the sum
// in whole KiB: 2,560,000 bytes gives 2560000 / 1024 = 2500, shown as "Attachments (2,500 kb)".
void TfrmBaseEmail::cbAttachment1Click(QCheckBox *sender)
{
    qint64 total = 0;
    for (int tag = 0; tag < Attachments.size(); ++tag) {
        QCheckBox *box = AttachmentCheckBox(tag);
        if (box && box->isChecked() && !Attachments[tag].isEmpty())
            total += QFileInfo(Attachments[tag]).size();
    }
    AdjustAttachmentSize(total);
    gbAttachments->setTitle((ExportMode ? QStringLiteral("Exports") : QStringLiteral("Attachments"))
                            + QStringLiteral(" (") + groupedThousands(total / 1024) + QStringLiteral(" kb)"));
    if (sender)
        AddOrRemovePDFPreviewTab(sender);
    LoadPDFFile();
}

void TfrmBaseEmail::AddOrRemovePDFPreviewTab(QCheckBox *box)
{
    // Blocked so the tab changes below do not trigger a load midway; the caller reloads.
    const QSignalBlocker block(TabControl1);
    if (box->isChecked()) {
        // Tabs are matched by box text on removal, while the tag stored as data picks the file to
        // load.
        const int at = TabControl1->addTab(box->text());
        TabControl1->setTabData(at, box->property("Tag"));
        TabControl1->setCurrentIndex(at);
        return;
    }
    for (int i = 0; i < TabControl1->count(); ++i) {
        if (TabControl1->tabText(i) != box->text())
            continue;
        TabControl1->removeTab(i);
        // When the removed tab was the last one, the new last tab is selected, else the first when
        // none is current. With tabs A, B, C, removing C gives i 2 and count 2, so B is selected.
        if (TabControl1->count() > 0 && (TabControl1->currentIndex() < 0 || i == TabControl1->count()))
            TabControl1->setCurrentIndex(i == TabControl1->count() ? i - 1 : 0);
        break;
    }
}

void TfrmBaseEmail::LoadPDFFile()
{
    // Without a viewer there is nothing to load.
    if (!ensurePreview())
        return;
    const int current = TabControl1->currentIndex();
    if (current < 0) {
        PreviewPDF->close();
        return;
    }
    const int tag = TabControl1->tabData(current).toInt();
    const QString path = tag >= 0 && tag < Attachments.size() ? Attachments[tag] : QString();
    // The viewer is closed before each load; an empty slot path leaves it empty.
    PreviewPDF->close();
    if (!path.isEmpty())
        PreviewPDF->load(path);
}

// Adding appends "; address" unless the address already occurs in the text. Removing drops ";
// address" if present, else the bare address, and a leading "; " is then stripped. So "a@x; b@y"
// with "a@x" removed gives "; b@y", then "b@y". An empty address returns the text unchanged.
QString TfrmBaseEmail::ToggleAddress(const QString &recipient, const QString &address, bool add)
{
    QString r = recipient;
    if (address.isEmpty())
        return r;
    if (add) {
        if (r.isEmpty())
            r = address;
        else if (!r.contains(address))
            r += QStringLiteral("; ") + address;
    } else {
        const QString withSeparator = QStringLiteral("; ") + address;
        if (r.contains(withSeparator))
            r.remove(withSeparator);
        else
            r.remove(address);
    }
    if (r.startsWith(QStringLiteral("; ")))
        r.remove(0, 2);
    return r;
}

void TfrmBaseEmail::SetSupportAddresses(const QString &dataManager, const QString &programmingManager)
{
    // These addresses are what the support boxes add to or remove from the To field.
    DataManager = dataManager;
    ProgrammingManager = programmingManager;
    cbDataManager->setToolTip(dataManager);
    cbDataManager2->setToolTip(dataManager);
    cbProgrammingManager->setToolTip(programmingManager);
    cbProgrammingManager2->setToolTip(programmingManager);
}

void TfrmBaseEmail::supportToggled(const QString &address, bool on)
{
    Recipient->setText(ToggleAddress(Recipient->text(), address, on));
}

void TfrmBaseEmail::btnSendEmailClick()
{
    // An empty To field brings up whichever e-mail page is visible and focuses it.
    if (Recipient->text().trimmed().isEmpty()) {
        ShowInformation(messages_, QStringLiteral("Please enter a valid recipient E-Mail address"));
        PageControl1->setCurrentIndex(PageControl1->isTabVisible(0) ? 0 : 1);
        Recipient->setFocus();
        return;
    }
    // Addresses are flushed to the transport before the checked slot files are attached.
    Email->AddressEditBoxExit();
    for (int tag = 0; tag < Attachments.size(); ++tag) {
        QCheckBox *box = AttachmentCheckBox(tag);
        if (box && box->isChecked())
            Email->AddAttachment(Attachments[tag]);
    }
    // Runs after the slot files are attached, so the subclass can see whether anything was.
    BeforeSendEmail();
    // The window closes only on a successful send; on failure it stays open for another try.
    if (Email->SendEmail(QString(), QString())) {
        ShowInformation(messages_, Email->SuccessText());
        accept();
    }
}

void TfrmBaseEmail::exportFiles()
{
    // Tabs mirror the checked boxes, so no tab means nothing to export.
    if (TabControl1->count() == 0) {
        ShowInformation(messages_, QStringLiteral("Please select an export first."));
        return;
    }
    // The whole set goes to one folder, each file named after its report.
    const QString folder = AskExportFolder ? AskExportFolder() : QString();
    // An empty folder means the dialog was cancelled, or no folder callback is set.
    if (folder.isEmpty())
        return;
    struct TExportFile
    {
        QString source;
        QString target;
    };
    QList<TExportFile> set;
    QStringList existing;
    for (int i = 0; i < TabControl1->count(); ++i) {
        const int tag = TabControl1->tabData(i).toInt();
        // File names come from the tab text with '/' made '-', so "Cost/Living" gives
        // "Cost-Living.pdf".
        QString name = TabControl1->tabText(i) + QStringLiteral(".pdf");
        name.replace(QLatin1Char('/'), QLatin1Char('-'));
        const QString target = QDir(folder).filePath(name);
        if (QFileInfo::exists(target))
            existing << name;
        set.append({tag >= 0 && tag < Attachments.size() ? Attachments[tag] : QString(), target});
    }
    // One question for every file that would be replaced; No exports nothing.
    if (!existing.isEmpty()) {
        const QString question = (existing.size() == 1 ? QStringLiteral("This file already exists in ")
                                                       : QStringLiteral("These files already exist in "))
            + QDir::toNativeSeparators(folder) + QStringLiteral(":\r\r") + existing.join(QLatin1Char('\r'))
            + (existing.size() == 1 ? QStringLiteral("\r\rDo you want to replace it?")
                                    : QStringLiteral("\r\rDo you want to replace them?"));
        // The default answer is No, so only an explicit Yes replaces files.
        if (messages_.ask(question, false, TUserMessages::Answer::No) != TUserMessages::Answer::Yes)
            return;
    }
    QString written;
    for (const TExportFile &file : set) {
        // Written beside the target and renamed over it: an existing file is
        // replaced whole or left as it was.
        QFile in(file.source);
        QByteArray data;
        bool ok = in.open(QIODevice::ReadOnly);
        if (ok) {
            data = in.readAll();
            ok = in.error() == QFileDevice::NoError;
        }
        // A failure to open, read or write is reported for that file and the loop goes on with the
        // rest.
        ok = ok && SaveFileAtomically(file.target, data);
        if (!ok) {
            ShowError(messages_, QStringLiteral("An error occurred exporting ") + QDir::toNativeSeparators(file.target));
            continue;
        }
        // Keeps the last file written; with none, the completion question is skipped.
        written = file.target;
    }
    if (written.isEmpty())
        return;
#ifdef Q_OS_WIN
    const QString question =
        QStringLiteral("Export complete.\r\rWould you like to open file location in Windows Explorer?");
#else
    const QString question =
        QStringLiteral("Export complete.\r\rWould you like to open file location in your file manager?");
#endif
    // Yes is the default; the folder opens only if a callback is set.
    if (messages_.ask(question, false, TUserMessages::Answer::Yes) == TUserMessages::Answer::Yes && OpenFolder)
        OpenFolder(written);
}

// The variants.

const TEmailVariant &EmailVariant(TEmailForm form)
{
    // Built once. Each entry holds the caption, the slot captions in slot order (matching the
    // files passed in) and the first-time checks by position. at() throws std::out_of_range for a
    // form not listed.
    static const std::map<TEmailForm, TEmailVariant> variants = {
        {TEmailForm::TwoCity,
         {QStringLiteral("E-Mail Two City Comparison"),
          {QStringLiteral("Cost-Of-Living Report"), QStringLiteral("COL Graph"), QStringLiteral("Pie Charts"),
           QStringLiteral("Housing Assumptions"), QStringLiteral("User Defined City List"),
           QStringLiteral("Methodology")},
          {true, false, false, false, false, false}}},
        {TEmailForm::ColTable,
         {QStringLiteral("E-Mail Cost-Of-Living Table"),
          {QStringLiteral("COL Table Report"), QStringLiteral("Methodology")},
          {true, false}}},
        {TEmailForm::PerDiem,
         {QStringLiteral("E-Mail Per Diem Table"),
          {QStringLiteral("Per Diem Table Report"), QStringLiteral("Methodology")},
          {true, false}}},
        {TEmailForm::InstallationInfo,
         {QStringLiteral("E-Mail Ventrix Installation Information"),
          {QStringLiteral("Installation Information and Log Files")},
          {true}}},
    };
    return variants.at(form);
}

TfrmEmail::TfrmEmail(TEmailForm form, TUserMessages &messages, TEmailChoices *choices, QStringList logFiles,
                     QWidget *parent)
    : TfrmBaseEmail(EmailVariant(form).caption, EmailVariant(form).slotCaptions, messages, parent),
      LogFiles(std::move(logFiles)),
      form_(form),
      choices_(choices)
{
    // Remembered checks for this form win over the variant's defaults.
    const QList<bool> *start = &EmailVariant(form_).firstChecks;
    if (choices_) {
        const auto remembered = choices_->checks.find(form_);
        if (remembered != choices_->checks.end())
            start = &remembered->second;
    }
    InitAttachmentCheckboxes(*start);
}

void TfrmEmail::done(int r)
{
    if (choices_) {
        // Starts from the defaults so the stored list keeps the variant's length; runs on both
        // accept and reject.
        QList<bool> checks = EmailVariant(form_).firstChecks;
        StoreCheckBoxChecks(checks);
        choices_->checks[form_] = checks;
    }
    TfrmBaseEmail::done(r);
}

void TfrmEmail::BeforeSendEmail()
{
    // Log files go along only when at least one slot file was attached.
    if (!Email || Email->Attachments.isEmpty())
        return;
    for (const QString &log : LogFiles)
        Email->AddAttachment(log);
}

void TfrmEmail::AdjustAttachmentSize(qint64 &total)
{
    // With nothing checked and nothing attached the total stays 0. Otherwise the logs' sizes are
    // added: a 100 KiB report with 20 KiB of logs shows 120.
    if (total == 0 && (!Email || Email->Attachments.isEmpty()))
        return;
    for (const QString &log : LogFiles)
        total += QFileInfo(log).size();
}
