#include "online/ui/proxysetupform.h"

#include "base/messages.h"
#include "online/proxydetect.h"
#include "online/proxysettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TProxySetupForm::TProxySetupForm(TProxyConfig &config, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), config_(config)
{
    setWindowTitle(QStringLiteral("Proxy Server Setup"));
    UseProxyCB = new QCheckBox(QStringLiteral("Use a proxy server"), this);
    AddrEdit = new QLineEdit(this);
    PortEdit = new QLineEdit(this);
    UserEdit = new QLineEdit(this);
    PassEdit = new QLineEdit(this);
    // A password is not shown on screen.
    PassEdit->setEchoMode(QLineEdit::Password);
    AddrEdit->setObjectName(QStringLiteral("AddrEdit"));
    PortEdit->setObjectName(QStringLiteral("PortEdit"));
    UserEdit->setObjectName(QStringLiteral("UserEdit"));
    PassEdit->setObjectName(QStringLiteral("PassEdit"));
    UseProxyCB->setObjectName(QStringLiteral("UseProxyCB"));

    auto *grid = new QGridLayout;
    const QList<QPair<QString, QLineEdit *>> rows = {
        {QStringLiteral("Proxy server &address:"), AddrEdit},
        {QStringLiteral("Proxy server &port:"), PortEdit},
        {QStringLiteral("Proxy &user name:"), UserEdit},
        {QStringLiteral("Proxy pass&word:"), PassEdit},
    };
    for (int i = 0; i < rows.size(); ++i) {
        auto *label = new QLabel(rows[i].first, this);
        label->setBuddy(rows[i].second);
        labels_.append(label);
        grid->addWidget(label, i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }

    DetectBtn = new QPushButton(QStringLiteral("Auto Detect"), this);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    DetectBtn->setObjectName(QStringLiteral("DetectBtn"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DetectBtn);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(CancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(UseProxyCB);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    const TProxySettings &s = config_.settings();
    UseProxyCB->setChecked(s.UseProxy);
    AddrEdit->setText(s.ProxyAddr);
    PortEdit->setText(QString::number(s.ProxyPort));
    UserEdit->setText(s.ProxyUser);
    PassEdit->setText(s.ProxyPassword);
    UseProxyCBClick();

    connect(UseProxyCB, &QCheckBox::toggled, this, &TProxySetupForm::UseProxyCBClick);
    connect(DetectBtn, &QPushButton::clicked, this, &TProxySetupForm::DetectBtnClick);
    connect(btnOk, &QPushButton::clicked, this, &TProxySetupForm::btnOkClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TProxySetupForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred across, a third of the way down the free screen height.
    if (const QScreen *scr = screen()) {
        const QRect free = scr->availableGeometry();
        move(free.x() + (free.width() - frameGeometry().width()) / 2,
             free.y() + (free.height() - frameGeometry().height()) / 3);
    }
}

void TProxySetupForm::UseProxyCBClick()
{
    const bool on = UseProxyCB->isChecked();
    for (QLabel *label : labels_)
        label->setEnabled(on);
    for (QLineEdit *edit : {AddrEdit, PortEdit, UserEdit, PassEdit})
        edit->setEnabled(on);
    if (on && isVisible() && isActiveWindow())
        AddrEdit->setFocus();
}

void TProxySetupForm::DetectBtnClick()
{
    const TDetectedProxy found = DetectProxy(&config_.messages());
    AddrEdit->setText(found.host);
    PortEdit->setText(found.host.isEmpty() ? QString() : QString::number(found.port));
    UseProxyCB->setChecked(!found.host.isEmpty() && found.port != 0);
    UserEdit->clear();
    PassEdit->clear();
}

void TProxySetupForm::btnOkClick()
{
    if (UseProxyCB->isChecked() && (AddrEdit->text().isEmpty() || PortEdit->text().isEmpty())) {
        ShowInformation(config_.messages(), QStringLiteral(
            "Proxy server address and proxy port required, or unselect \"Use a proxy server\"."));
        return;
    }
    TProxySettings s;
    s.UseProxy = UseProxyCB->isChecked();
    s.ProxyAddr = AddrEdit->text();
    bool ok = false;
    const int port = PortEdit->text().trimmed().toInt(&ok);
    s.ProxyPort = ok ? port : 0;
    s.ProxyUser = UserEdit->text();
    s.ProxyPassword = PassEdit->text();
    config_.Save(s, PortEdit->text());
    accept();
}

bool ShowProxySetup(TProxyConfig &config, QWidget *parent)
{
    TProxySetupForm form(config, parent);
    return form.exec() == QDialog::Accepted;
}

void InstallProxyPrompt(TProxyConfig &config)
{
    config.setCredentialsPrompt([&config] { return ShowProxySetup(config, QApplication::activeWindow()); });
}
