/*
 * Implements the account dialog, which edits a caller-owned account list in place, and the
 * password dialog. The combo box lists each account plus a final "Add a New E-mail Account" item.
 * shown_ holds the index of the account on screen, or -1 for that new item. Edits to an existing
 * account are copied into the list as they are typed. Port and security live in settings keyed by
 * server and user name; they are written, together with any typed password through the keeper
 * callback, when the user leaves an account or presses OK. A new account joins the list only once
 * every required field is filled, and loading_ mutes reactions while code fills the fields.
 */
#include "email/ui/accountdlg.h"

#include "email/smtpsend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLineEdit *edit(const QString &hint)
{
    auto *e = new QLineEdit;
    e->setMaxLength(255);
    e->setToolTip(hint);
    return e;
}

// The usual port for each security choice; STARTTLS gets 587.
int defaultPort(settings::TSmtpSecurity s)
{
    switch (s) {
    case settings::TSmtpSecurity::ImplicitTls:
        return 465;
    case settings::TSmtpSecurity::Plain:
        return 25;
    case settings::TSmtpSecurity::StartTls:
        break;
    }
    return 587;
}

}  // namespace

TEmailAccountDlg::TEmailAccountDlg(QList<TEmailAccount> &accounts, PasswordKeeper keepPassword,
                                   std::function<void(int)> showHelp, QWidget *parent)
    : QDialog(parent), accounts_(accounts), keepPassword_(std::move(keepPassword))
{
    setWindowTitle(QStringLiteral("E-mail Account Information"));
    ComboBox1 = new QComboBox;
    edtDisplayName = edit(QStringLiteral("The name your recipients see, for example Jane Smith"));
    edtEmail = edit(QStringLiteral("Your e-mail address, for example jane.smith@example.com"));
    edtServer = edit(QStringLiteral("Your provider's outgoing (SMTP) mail server, for example smtp.example.com"));
    edtUserName = edit(QStringLiteral("The user name you log in to the mail server with, often your e-mail address"));
    edtPassword = edit(QStringLiteral("Your mail password. It is kept in the system keychain, never in a file; "
                                      "leave it empty to be asked when sending"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setPlaceholderText(QStringLiteral("(kept in the keychain)"));
    cbAuthRequired = new QCheckBox(QStringLiteral("SMTP Server Requires Authentication"));
    cbSecurity = new QComboBox;
    cbSecurity->addItems({QStringLiteral("STARTTLS (usually port 587)"), QStringLiteral("TLS (usually port 465)"),
                          QStringLiteral("None: not encrypted")});
    cbSecurity->setToolTip(QStringLiteral("How the connection to the mail server is protected"));
    spnPort = new QSpinBox;
    spnPort->setRange(1, 65535);
    // Matches the first security item, STARTTLS.
    spnPort->setValue(587);
    lblSecurity = new QLabel;
    lblSecurity->setWordWrap(true);
    lblSecurity->setStyleSheet(QStringLiteral("color: maroon"));
    lblSecurity->hide();
    chkDelete = new QCheckBox(QStringLiteral("Delete the selected account."));

    auto *form = new QFormLayout;
    form->addRow(ComboBox1);
    form->addRow(QStringLiteral("Display name:"), edtDisplayName);
    form->addRow(QStringLiteral("E-mail address:"), edtEmail);
    form->addRow(QStringLiteral("SMTP server:"), edtServer);
    form->addRow(QStringLiteral("User name:"), edtUserName);
    form->addRow(QStringLiteral("Password:"), edtPassword);
    form->addRow(cbAuthRequired);
    form->addRow(QStringLiteral("Security:"), cbSecurity);
    form->addRow(QStringLiteral("Port:"), spnPort);
    form->addRow(lblSecurity);
    form->addRow(chkDelete);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(460, sizeHint().height());

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An empty help callback leaves Help doing nothing.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [showHelp] {
        if (showHelp)
            showHelp(4415);
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TEmailAccountDlg::comboChanged);
    // textEdited fires only on user typing, not on setText, so filling the fields writes nothing
    // back.
    for (QLineEdit *e : {edtDisplayName, edtEmail, edtServer, edtUserName})
        connect(e, &QLineEdit::textEdited, this, &TEmailAccountDlg::fieldChanged);
    connect(cbAuthRequired, &QCheckBox::toggled, this, &TEmailAccountDlg::fieldChanged);
    connect(cbSecurity, &QComboBox::currentIndexChanged, this, &TEmailAccountDlg::securityChanged);
    // The server name decides the warning, because a loopback host is exempt.
    connect(edtServer, &QLineEdit::textEdited, this, &TEmailAccountDlg::securityChanged);
    connect(chkDelete, &QCheckBox::toggled, this, &TEmailAccountDlg::deleteToggled);
}

bool TEmailAccountDlg::onNewItem() const
{
    // The last item is always the new-account entry.
    return ComboBox1->currentIndex() == ComboBox1->count() - 1;
}

QLineEdit *TEmailAccountDlg::firstMissing() const
{
    // The user name only matters when the server asks for a login.
    for (QLineEdit *e : {edtDisplayName, edtEmail, edtServer, edtUserName}) {
        // The user name is required only when authentication is checked.
        if (e == edtUserName && !cbAuthRequired->isChecked())
            continue;
        if (e->text().trimmed().isEmpty())
            return e;
    }
    return nullptr;
}

bool TEmailAccountDlg::allFilled() const
{
    return firstMissing() == nullptr;
}

void TEmailAccountDlg::ResetComboBox(int position)
{
    // Blocked so that rebuilding the list does not run comboChanged, which would write settings or
    // commit a new account.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    for (const TEmailAccount &a : accounts_)
        ComboBox1->addItem(QStringLiteral("Edit Account - ") + a.displayName.trimmed() + QLatin1Char('(')
                           + a.email.trimmed() + QLatin1Char(')'));
    ComboBox1->addItem(QStringLiteral("Add a New E-mail Account"));
    // An out-of-range position selects the new-account item: with two accounts, -1 gives position
    // 2 and empty fields.
    const int pos = position >= 0 && position < accounts_.size() ? position : int(accounts_.size());
    ComboBox1->setCurrentIndex(pos);
    showAccount(pos < accounts_.size() ? pos : -1);
}

void TEmailAccountDlg::clearFields()
{
    // setChecked and setCurrentIndex still emit signals; loading_ keeps fieldChanged and the port
    // reset from acting on them.
    loading_ = true;
    for (QLineEdit *e : {edtDisplayName, edtEmail, edtServer, edtUserName, edtPassword})
        e->clear();
    cbAuthRequired->setChecked(false);
    cbSecurity->setCurrentIndex(0);
    spnPort->setValue(587);
    loading_ = false;
    securityChanged();
}

void TEmailAccountDlg::showAccount(int index)
{
    shown_ = index;
    if (index < 0) {
        clearFields();
        return;
    }
    loading_ = true;
    const TEmailAccount &a = accounts_[index];
    edtDisplayName->setText(a.displayName);
    edtEmail->setText(a.email);
    edtServer->setText(a.server);
    edtUserName->setText(a.userName);
    edtPassword->clear();
    cbAuthRequired->setChecked(a.authRequired);
    const settings::TSmtpAccountSettings conn = settings::SmtpAccountSettings(a.server, a.userName);
    // The combo items follow the enum's order, so the stored value is used directly as the index.
    cbSecurity->setCurrentIndex(int(conn.security));
    spnPort->setValue(conn.port);
    loading_ = false;
    securityChanged();
}

void TEmailAccountDlg::writeConnection(const TEmailAccount &a)
{
    // Stored under the server and user as they now stand in the account.
    settings::WriteSmtpAccountSettings(a.server, a.userName,
                                       {spnPort->value(), settings::TSmtpSecurity(cbSecurity->currentIndex())});
    // An empty password field leaves any kept password as it is.
    if (!edtPassword->text().isEmpty() && keepPassword_)
        keepPassword_(a, edtPassword->text());
}

void TEmailAccountDlg::fieldChanged()
{
    // The new-account item has no list entry yet, so its edits stay in the fields until commitNew.
    if (loading_ || shown_ < 0)
        return;
    TEmailAccount &a = accounts_[shown_];
    a.displayName = edtDisplayName->text();
    a.email = edtEmail->text();
    a.server = edtServer->text();
    a.userName = edtUserName->text();
    a.authRequired = cbAuthRequired->isChecked();
}

void TEmailAccountDlg::securityChanged()
{
    const auto security = settings::TSmtpSecurity(cbSecurity->currentIndex());
    if (!loading_) {
        const int port = spnPort->value();
        // Only a port still at one of the three usual values follows the choice: 587 becomes 465
        // when TLS is chosen, while 2525 stays.
        if (port == 587 || port == 465 || port == 25)
            spnPort->setValue(defaultPort(security));
    }
    // Plain connections warn unless the server is this computer.
    const bool warn = security == settings::TSmtpSecurity::Plain && !IsLoopbackHost(edtServer->text());
    lblSecurity->setText(PlainSmtpWarning());
    lblSecurity->setVisible(warn);
}

void TEmailAccountDlg::commitNew()
{
    // Acts only on the new-account item, and only when every required field is filled.
    if (shown_ >= 0 || !allFilled())
        return;
    TEmailAccount a;
    a.displayName = edtDisplayName->text();
    a.email = edtEmail->text();
    a.server = edtServer->text();
    a.userName = edtUserName->text();
    a.authRequired = cbAuthRequired->isChecked();
    // The new account becomes the only default.
    for (TEmailAccount &other : accounts_)
        other.isDefault = false;
    a.isDefault = true;
    accounts_.append(a);
    writeConnection(a);
    // Resetting selects and shows the new account, so shown_ becomes its index.
    ResetComboBox(int(accounts_.size()) - 1);
}

void TEmailAccountDlg::comboChanged(int index)
{
    // The account being left has its connection settings and typed password saved first.
    if (shown_ >= 0)
        writeConnection(accounts_[shown_]);
    if (shown_ < 0 && allFilled()) {
        // The entered account is added and shown, not the item picked.
        commitNew();
        return;
    }
    showAccount(index < accounts_.size() ? index : -1);
}

void TEmailAccountDlg::deleteToggled(bool on)
{
    // The checkbox works as a button: it is always cleared again, with signals blocked so the
    // clearing does not re-enter. No and Cancel keep the account, and on the new-account item
    // nothing is deleted.
    if (!on)
        return;
    if (shown_ >= 0) {
        const auto answer = QMessageBox::question(this, windowTitle(),
                                                  QStringLiteral("Are you sure you want to delete this account?"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            accounts_.removeAt(shown_);
            shown_ = -1;
            ResetComboBox(-1);
        }
    }
    const QSignalBlocker block(chkDelete);
    chkDelete->setChecked(false);
}

void TEmailAccountDlg::done(int r)
{
    if (r == QDialog::Accepted) {
        // Only the four text fields count; the password and checkboxes do not.
        bool anyFilled = false;
        for (const QLineEdit *e : {edtDisplayName, edtEmail, edtServer, edtUserName})
            anyFilled = anyFilled || !e->text().trimmed().isEmpty();
        // A new account left blank adds nothing: OK just closes.
        if (shown_ < 0 && !anyFilled) {
            ComboBoxIdx = ComboBox1->currentIndex();
            QDialog::done(r);
            return;
        }
        if (QLineEdit *missing = firstMissing()) {
            // What was typed stays; the user goes on at the empty field.
            QMessageBox::information(this, windowTitle(), QStringLiteral("All fields are required."));
            missing->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (shown_ >= 0) {
            writeConnection(accounts_[shown_]);
        } else {
            commitNew();
            // AddedIndex is set only when OK adds the account.
            AddedIndex = int(accounts_.size()) - 1;
        }
    }
    // The position is recorded on Cancel as well as OK.
    ComboBoxIdx = ComboBox1->currentIndex();
    QDialog::done(r);
}

TEmailPasswordDlg::TEmailPasswordDlg(bool retry, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("E-mail Authentication"));
    lblError = new QLabel(retry ? QStringLiteral("Authentication failed. Please re-enter your username and/or password.")
                                : QStringLiteral("Your e-mail server requires authentication. Please enter your password."));
    lblError->setWordWrap(true);
    lblError->setStyleSheet(QStringLiteral("color: maroon"));
    UserName = new QLineEdit;
    Password = new QLineEdit;
    Password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(lblError);
    form->addRow(QStringLiteral("User name:"), UserName);
    form->addRow(QStringLiteral("Password:"), Password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(380, sizeHint().height());
    Password->setFocus();
}

void TEmailPasswordDlg::accept()
{
    // An empty password keeps the dialog open; the user name may stay empty.
    if (Password->text().isEmpty()) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("Please enter your password."));
        Password->setFocus();
        return;
    }
    QDialog::accept();
}
