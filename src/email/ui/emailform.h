#pragma once

#include "base/emailforms.h"
#include "email/emailbase.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TPdfPreview;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QToolButton;
class TSMTPEmail;
class TUserMessages;

// The compose window and, without a transport, the export window: one check
// box a report file (its slot), a preview of each checked PDF, recipients,
// subject and message. The variants below differ in caption and slots.
class TfrmBaseEmail : public QDialog, public TEmailFields
{
    Q_OBJECT

public:
    TfrmBaseEmail(const QString &caption, const QStringList &slotCaptions, TUserMessages &messages,
                  QWidget *parent = nullptr);
    ~TfrmBaseEmail() override;

    // Fields for the transports.
    QString To() const override;
    QString Cc() const override;
    QString Bcc() const override;
    QString Subject() const override;
    QString Body() const override;
    void SetTo(const QString &text) override;
    void SetCc(const QString &text) override;
    void SetBcc(const QString &text) override;
    void FocusTo() override;

    // Hooks, in this order.
    virtual void LoadPDFFile();
    // After the checked files went to the transport, before sending.
    virtual void BeforeSendEmail() {}
    // May add to the byte total shown in the caption.
    virtual void AdjustAttachmentSize(qint64 &total) { Q_UNUSED(total); }

    // The box of slot tag (the last one if several), or none.
    QCheckBox *AttachmentCheckBox(int tag) const;
    void AddOrRemovePDFPreviewTab(QCheckBox *box);
    void InitAttachmentCheckboxes(const QList<bool> &checks);
    void StoreCheckBoxChecks(QList<bool> &checks) const;

    // Set up by EmailFiles. smtp is the same object as email when it is the
    // SMTP transport; no email: the export window.
    void UseTransport(TEmailBaseObject *email, TSMTPEmail *smtp);
    // One path a slot, empty for a file that does not exist.
    void SetSlots(const QStringList &paths);
    void SetSupportAddresses(const QString &dataManager, const QString &programmingManager);
    // Adds address to recipient ("; " between) or removes every copy.
    static QString ToggleAddress(const QString &recipient, const QString &address, bool add);

    // Export: the one folder the whole set goes to (empty: nothing is
    // exported), and opening that folder afterwards.
    std::function<QString()> AskExportFolder;
    std::function<void(const QString &file)> OpenFolder;

    TEmailBaseObject *Email = nullptr;
    QStringList Attachments;           // path a slot, "" when the file does not exist
    QList<QCheckBox *> AttachmentBoxes;  // box a slot
    QString DataManager, ProgrammingManager;
    bool ExportMode = false;

    QGroupBox *gbAttachments;
    QTabWidget *PageControl1;
    QWidget *tsMAPI, *tsSMTP, *tsPreview;
    QLabel *lblMapiHint;
    QCheckBox *cbDataManager, *cbProgrammingManager, *cbDataManager2, *cbProgrammingManager2;
    QToolButton *ToButton, *CCButton, *BCCButton;
    QPushButton *btnFrom;
    QComboBox *cbFrom;
    QLineEdit *Recipient, *CC, *BCC, *MessageSubject;
    QLabel *lblMessage;
    QPlainTextEdit *MessageText;
    QTabBar *TabControl1;
    // The PDF module's preview, made when the first file is shown; none
    // while no file was, or when the module is missing (PreviewMessage says so).
    TPdfPreview *PreviewPDF = nullptr;
    QLabel *PreviewMessage = nullptr;
    // Where the PDF module is looked for (empty: the program's modules folder).
    QString ModulesFolder;
    QPushButton *btnSendEmail, *btnClose;

    // The caption of the attachments box, e.g. "Attachments (1,234 kb)".
    QString SizeCaption() const;

protected:
    void showEvent(QShowEvent *event) override;
    TUserMessages &messages_;

private:
    void cbAttachment1Click(QCheckBox *sender);
    void btnSendEmailClick();
    void exportFiles();
    void supportToggled(const QString &address, bool on);
    void placeFields(bool smtp);

    bool ensurePreview();

    QWidget *previewPane_;
    QVBoxLayout *previewLayout_;
    QList<QWidget *> smtpLabels_;
};

// What a variant of the window shows: its caption, one slot a report file,
// and the boxes checked when it first opens in a run.
struct TEmailVariant
{
    QString caption;
    QStringList slotCaptions;
    QList<bool> firstChecks;
};
// The variants, one entry a form kind.
const TEmailVariant &EmailVariant(TEmailForm form);

// The window of one variant. Its box choices start from choices (when
// given, else from the variant's first choices) and go back there when it
// closes. Log files (the installation information's) go with the report,
// and into the size shown, whenever anything is attached at all.
class TfrmEmail : public TfrmBaseEmail
{
    Q_OBJECT
public:
    TfrmEmail(TEmailForm form, TUserMessages &messages, TEmailChoices *choices, QStringList logFiles = {},
              QWidget *parent = nullptr);

    void BeforeSendEmail() override;
    void AdjustAttachmentSize(qint64 &total) override;
    void done(int r) override;

    QStringList LogFiles;

private:
    TEmailForm form_;
    TEmailChoices *choices_;
};
