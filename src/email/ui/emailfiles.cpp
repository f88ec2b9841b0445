/*
 * Opens the e-mail or PDF export window for a set of report files and cleans up afterwards. run
 * turns the names into slot paths and picks a transport: the desktop mail program, SMTP, or none
 * when exportOnly. It then builds TfrmEmail, hands it the transport and the folder callbacks, runs
 * it modally, and saves the SMTP account store. TSmtpDialogs answers the SMTP transport's prompts
 * with this program's dialogs, parented on the form while it is open. It also mirrors the From
 * list into the form's combo box. The generated slot files are removed on every exit from run,
 * including early returns.
 */
#include "email/ui/emailfiles.h"

#include "base/errors.h"
#include "base/messages.h"
#include "base/progdir.h"
#include "email/desktopmail.h"
#include "email/passwordvault.h"
#include "email/smtpmail.h"
#include "base/ui/filedialogs.h"
#include "email/ui/accountdlg.h"
#include "email/ui/emailform.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// The SMTP transport's questions, answered with this program's dialogs.
class TSmtpDialogs : public TSmtpPrompts
{
public:
    // env is held by reference, so the environment must outlive this object; vault may be null.
    TSmtpDialogs(const TEmailEnvironment &env, TPasswordVault *vault) : env_(env), vault_(vault) {}

    // Copies the cached From list into the form's combo box with signals blocked, so nothing
    // reacts to the refill. Passing null keeps the cache, and FromIndex then falls back to
    // selected_.
    void setForm(TfrmBaseEmail *form)
    {
        form_ = form;
        if (form_) {
            const QSignalBlocker block(form_->cbFrom);
            form_->cbFrom->clear();
            form_->cbFrom->addItems(items_);
            form_->cbFrom->setCurrentIndex(selected_);
        }
    }
    // Dialogs sit on the e-mail window while it exists, otherwise on the program's parent widget.
    QWidget *parent() const { return form_ ? static_cast<QWidget *>(form_) : env_.parent; }

    int EditAccounts(QList<TEmailAccount> &accounts, int selected, int &finalIndex) override
    {
        TEmailAccountDlg dlg(
            accounts,
            [this](const TEmailAccount &a, const QString &password) {
                const QString user = a.userName.trimmed().isEmpty() ? a.email.trimmed() : a.userName.trimmed();
                const QString key = VaultKey(a.server, user);
                if (!vault_ || !vault_->write(key, password))
                    TSessionPasswords::put(key, password);
            },
            env_.showHelp, parent());
        dlg.ResetComboBox(selected);
        dlg.exec();
        // finalIndex is set even when the dialog is cancelled; the return value is the appended
        // account only on OK, else -1.
        finalIndex = dlg.ComboBoxIdx;
        return dlg.result() == QDialog::Accepted ? dlg.AddedIndex : -1;
    }

    // On cancel returns false and leaves user and password untouched; the user name is trimmed,
    // the password is taken as typed.
    bool AskPassword(bool retry, QString &user, QString &password) override
    {
        TEmailPasswordDlg dlg(retry, parent());
        dlg.UserName->setText(user);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        user = dlg.UserName->text().trimmed();
        password = dlg.Password->text();
        return true;
    }

    // Without a help callback the error is shown plainly; otherwise the box gets a Help button
    // that opens the fixed help topic, and carriage returns become line feeds for the box.
    void ShowConnectionError(const QString &text) override
    {
        if (!env_.showHelp) {
            ShowError(*env_.messages, text);
            return;
        }
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')),
                        QMessageBox::Ok | QMessageBox::Help, parent());
        if (box.exec() == QMessageBox::Help)
            env_.showHelp(4415);
    }

    // Caches the list and pushes it into the form at once when one is attached.
    void SetFromItems(const QStringList &items, int selected) override
    {
        items_ = items;
        selected_ = selected;
        setForm(form_);
    }

    // Reads the live combo box while the form exists, else the last index the transport set.
    int FromIndex() const override { return form_ ? form_->cbFrom->currentIndex() : selected_; }

private:
    const TEmailEnvironment &env_;
    TPasswordVault *vault_;
    // QPointer turns null if the form is destroyed, so the methods above fall back to the cached
    // state instead of touching a dead widget.
    QPointer<TfrmBaseEmail> form_;
    QStringList items_;
    int selected_ = -1;
};

void cleanUp(const QStringList &slotFiles)
{
    for (const QString &file : slotFiles) {
        // Empty slots are skipped; shipped documents are never deleted.
        if (!file.isEmpty() && !IsShippedDocument(file))
            QFile::remove(file);
    }
}

void run(const TEmailEnvironment &env, const QStringList &files, TEmailForm formKind, bool exportOnly, bool fullPaths,
         const QStringList &logFiles, const QString &subject = QString(), const QString &message = QString())
{
    QStringList slotFiles;
    // Bare names resolve under programDir unless fullPaths; empty names stay empty so slot
    // positions are kept.
    for (const QString &name : files)
        slotFiles << (fullPaths || name.isEmpty() ? name : ProgramPath(env.programDir, name));
    QStringList slotPaths;
    // Missing files become empty paths, so the form disables those slots. slotFiles keeps every
    // name, so clean-up still removes whatever exists.
    for (const QString &path : slotFiles)
        slotPaths << (!path.isEmpty() && QFileInfo(path).isFile() ? path : QString());
    // The generated files go whatever happens here, the shipped ones never.
    struct CleanUp
    {
        // Refers to slotFiles, declared earlier, so the list is still alive when this destructor
        // runs at the end of run.
        const QStringList &files;
        ~CleanUp() { cleanUp(files); }
    } cleanUpAtEnd{slotFiles};

    TUserMessages &messages = *env.messages;
    // A system vault is created and owned here only when the environment gives none.
    std::unique_ptr<TPasswordVault> systemVault;
    TPasswordVault *vault = env.vault;
    if (!vault) {
        systemVault = MakeSystemVault();
        vault = systemVault.get();
    }
    TSmtpDialogs dialogs(env, vault);
    std::unique_ptr<TEmailBaseObject> email;
    TSMTPEmail *smtp = nullptr;
    if (!exportOnly) {
        try {
            const settings::TMailTransport choice = env.transport.value_or(settings::MailTransportChoice());
            // Desktop mail is used when chosen outright, or when Auto and a mail program is
            // available; Auto with none falls through to SMTP.
            const bool desktop = choice == settings::TMailTransport::Desktop
                || (choice == settings::TMailTransport::Auto && TDesktopEmail::Available());
            if (desktop) {
                if (!TDesktopEmail::Available())
                    throw EMovaraError(QStringLiteral("No mail program is set up on this desktop."));
                email = std::make_unique<TDesktopEmail>(messages);
            } else {
                auto transport = std::make_unique<TSMTPEmail>(
                    messages, dialogs, TAccountStore(env.storeSearch.value_or(DefaultStoreSearch(env.programDir))),
                    vault);
                transport->SetCaFile(env.caFile);
                smtp = transport.get();
                email = std::move(transport);
            }
        } catch (const ESMTPAbortSetup &) {
            return;
        } catch (const std::exception &) {
            ShowError(messages, QStringLiteral("Unable to initialize e-mail system."));
            return;
        }
    }

    {
        // The form lives in its own block, so it is destroyed before the store is saved and before
        // the slot files are removed.
        auto form = std::make_unique<TfrmEmail>(formKind, messages, env.choices, logFiles, env.parent);
        dialogs.setForm(form.get());
        // A null transport (exportOnly) puts the form in export mode.
        form->UseTransport(email.get(), smtp);
        form->ModulesFolder = env.modulesFolder;
        // Comes after UseTransport because SetSlots sets the group title, which depends on
        // ExportMode.
        form->SetSlots(slotPaths);
        form->SetSupportAddresses(settings::DataManagerAddress.get(), settings::ProgrammingManagerAddress.get());
        if (formKind == TEmailForm::InstallationInfo) {
            form->Recipient->setText(settings::SupportAddress.get());
            form->MessageSubject->setText(subject);
            form->MessageText->setPlainText(message);
        }
        form->AskExportFolder = env.askExportFolder ? env.askExportFolder : [f = form.get()] {
            return AskFolder(f, QStringLiteral("Save PDF Files In"));
        };
        form->OpenFolder = env.openFolder ? env.openFolder : [](const QString &file) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
        };
        if (env.whenShown) {
            // A zero-delay timer fires only once exec has started its event loop; with the form as
            // context, it is dropped if the form is gone.
            QTimer::singleShot(0, form.get(), [f = form.get(), fn = env.whenShown] { fn(f); });
        }
        form->exec();
        dialogs.setForm(nullptr);
    }
    // Only the SMTP transport has a store; a save failure is reported, not thrown.
    if (smtp) {
        try {
            smtp->SaveStore();
        } catch (const EMovaraError &e) {
            ShowError(messages, e.message());
        }
    }
}

}  // namespace

bool IsShippedDocument(const QString &file)
{
    // Matches on the lower-cased file name only, not the folder: "Methodology.pdf" contains
    // "method", so it is kept.
    const QString name = QFileInfo(file).fileName().toLower();
    return name.contains(QLatin1String("aboutkvo")) || name.contains(QLatin1String("method"))
        || name.contains(QLatin1String("disclaimer"));
}

void EmailFiles(const TEmailEnvironment &env, const QStringList &files, TEmailForm form, bool exportOnly,
                bool fullPaths)
{
    // The general entry attaches no log files.
    run(env, files, form, exportOnly, fullPaths, {});
}

void EmailInstallationInfo(const TEmailEnvironment &env, const QString &reportPdf, const QStringList &logFiles,
                           const QString &subject, const QString &message)
{
    // The report path is absolute, hence fullPaths; it fills the variant's single slot.
    run(env, {reportPdf}, TEmailForm::InstallationInfo, false, true, logFiles, subject, message);
}
