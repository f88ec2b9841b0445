#pragma once

#include "base/settings.h"
#include "email/accountstore.h"

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "E-mail Account Information": edits the account list in place. Port and
// security are kept per account in the settings; a password typed here goes
// to the keychain through keepPassword, never into the list.
class TEmailAccountDlg : public QDialog
{
    Q_OBJECT

public:
    using PasswordKeeper = std::function<void(const TEmailAccount &account, const QString &password)>;

    TEmailAccountDlg(QList<TEmailAccount> &accounts, PasswordKeeper keepPassword, std::function<void(int)> showHelp,
                     QWidget *parent = nullptr);

    // Rebuilds the list and selects position (the last item, "Add a New
    // E-mail Account", when out of range).
    void ResetComboBox(int position);
    // The list position when the dialog closed.
    int ComboBoxIdx = -1;
    // The account appended on OK, or -1.
    int AddedIndex = -1;

    QComboBox *ComboBox1;
    QLineEdit *edtDisplayName, *edtEmail, *edtServer, *edtUserName, *edtPassword;
    QCheckBox *cbAuthRequired, *chkDelete;
    QComboBox *cbSecurity;
    QSpinBox *spnPort;
    QLabel *lblSecurity;

    void done(int r) override;

private:
    bool onNewItem() const;
    // The first required field left empty, or null.
    QLineEdit *firstMissing() const;
    bool allFilled() const;
    void showAccount(int index);
    void clearFields();
    void fieldChanged();
    void comboChanged(int index);
    void commitNew();
    void securityChanged();
    void writeConnection(const TEmailAccount &a);
    void deleteToggled(bool on);

    QList<TEmailAccount> &accounts_;
    PasswordKeeper keepPassword_;
    int shown_ = -1;  // account shown in the edits, -1 for a new one
    bool loading_ = false;
};

// "E-mail Authentication": asks for the password (and user name) to log in.
class TEmailPasswordDlg : public QDialog
{
    Q_OBJECT

public:
    TEmailPasswordDlg(bool retry, QWidget *parent = nullptr);

    QLineEdit *UserName;
    QLineEdit *Password;
    QLabel *lblError;

    void accept() override;
};
