#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TProxyConfig;

// "Proxy Server Setup": edits the shared proxy settings.
class TProxySetupForm : public QDialog
{
    Q_OBJECT
public:
    explicit TProxySetupForm(TProxyConfig &config, QWidget *parent = nullptr);

    QCheckBox *UseProxyCB;
    QLineEdit *AddrEdit;
    QLineEdit *PortEdit;
    QLineEdit *UserEdit;
    QLineEdit *PassEdit;
    QPushButton *DetectBtn;
    QPushButton *btnOk;
    QPushButton *CancelBtn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UseProxyCBClick();
    void DetectBtnClick();
    void btnOkClick();

    TProxyConfig &config_;
    QList<QLabel *> labels_;
};

// Runs "Proxy Server Setup" modally; true after OK (settings changed and saved).
bool ShowProxySetup(TProxyConfig &config, QWidget *parent = nullptr);

// Lets the configuration ask through the setup dialog, over the active
// window, when a proxy rejects the credentials.
void InstallProxyPrompt(TProxyConfig &config);
