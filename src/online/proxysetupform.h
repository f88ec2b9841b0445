#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Proxy Server Setup": edits the shared proxy settings.
class TProxySetupForm : public QDialog
{
    Q_OBJECT
public:
    explicit TProxySetupForm(QWidget *parent = nullptr);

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

    QList<QLabel *> labels_;
};
