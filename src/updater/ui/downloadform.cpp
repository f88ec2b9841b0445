#include "updater/ui/downloadform.h"

#include "base/fileutil.h"
#include "base/messages.h"
#include "base/textutil.h"
#include "online/proxysettings.h"
#include "updater/integrity.h"
#include "updater/selection.h"
#include "updater/ui/waitform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kInstall = QStringLiteral("Install");
const QString kCancel = QStringLiteral("Cancel");
const QString kRestart = QStringLiteral("Restart");
const QString kRetry = QStringLiteral("Retry");
const QString kDownloadAll = QStringLiteral("Download All Updates");
const QString kCancelAll = QStringLiteral("Cancel All Downloads");
const QString kRetryAll = QStringLiteral("Retry All Unsuccessful Updates");

QString mbs(long double bytes)
{
    return FormatNumber(bytes / 1024.0L / 1024.0L, 0, 0, true);
}

void setBold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}
}  // namespace

TUpdateDownloadForm::TUpdateDownloadForm(TUpdaterContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint),
      context_(context), statusServer_(new TInstallerStatusServer(this))
{
    setWindowTitle(QStringLiteral("KVO's Update Program"));
    resize(560, 520);
    imgSuccess_ = style()->standardIcon(QStyle::SP_DialogApplyButton);
    imgError_ = style()->standardIcon(QStyle::SP_MessageBoxCritical);

    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    for (int n = 1; n <= kProductCount; ++n) {
        TProductPanel &p = panels[n - 1];
        const TProductDef &def = Product(n);
        p.cp = new QWidget(list);
        p.header = new QToolButton(p.cp);
        p.header->setText(def.name);
        p.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        p.header->setArrowType(Qt::RightArrow);
        p.header->setAutoRaise(true);
        p.body = new QWidget(p.cp);
        auto *text = new QLabel(def.panelText, p.body);
        p.Progress = new QProgressBar(p.body);
        p.Progress->setRange(0, 100);
        p.lblNote = new QLabel(p.body);
        setBold(p.lblNote);
        p.lblNote->setWordWrap(true);
        p.TotalMBs = new QLabel(QStringLiteral("0 MBs Total"), p.body);
        p.TotalMBs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p.Image = new QLabel(p.body);
        p.Image->setFixedSize(32, 32);
        p.Image->hide();
        p.btn = new QPushButton(QStringLiteral("Download %1").arg(def.feature), p.body);
        p.btn->hide();
        auto *row = new QHBoxLayout;
        row->addWidget(p.Image);
        row->addWidget(p.lblNote, 1);
        row->addWidget(p.TotalMBs);
        row->addWidget(p.btn);
        auto *bodyLayout = new QVBoxLayout(p.body);
        bodyLayout->addWidget(text);
        bodyLayout->addWidget(p.Progress);
        bodyLayout->addLayout(row);
        auto *cpLayout = new QVBoxLayout(p.cp);
        cpLayout->setContentsMargins(0, 0, 0, 0);
        cpLayout->addWidget(p.header);
        cpLayout->addWidget(p.body);
        listLayout->addWidget(p.cp);

        p.idhttp = new QNetworkAccessManager(this);
        if (context_.proxy)
            context_.proxy->Apply(*p.idhttp);
        p.transfer = new TTransfer(*p.idhttp, context_.options, this);
        connect(p.transfer, &TTransfer::progress, this, [this, n](qint64 r) { DownloadProgress(n, r); });
        connect(p.transfer, &TTransfer::finished, this, [this, n](TTransfer::Result r) { DownloadFinished(n, r); });
        connect(p.header, &QToolButton::clicked, this, [this, n] { SetExpanded(n, !panels[n - 1].expanded); });
        connect(p.btn, &QPushButton::clicked, this, [this, n] { PanelButtonClick(n); });

        const TUpdateInfo &info = context_.infos[n - 1];
        p.TotalMBs->setText(mbs(info.UpdSize) + QStringLiteral(" MBs Total"));
        SetExpanded(n, false);
        p.cp->hide();
    }
    listLayout->addStretch();
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(list);

    lblAllProgressDesc = new QLabel(QStringLiteral("Downloading All Product(s)"), this);
    pbAll = new QProgressBar(this);
    pbAll->setRange(0, 100);
    lblDownloadAllCurrentBytes = new QLabel(QStringLiteral("0 MB Downloaded"), this);
    lblDownloadAllTotalBytes = new QLabel(QStringLiteral("0 MBs Total"), this);
    lblDownloadAllTotalBytes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnDownloadCall = new QPushButton(kDownloadAll, this);
    btnDownloadCall->hide();
    btnCancelAll = new QPushButton(QStringLiteral("Quit"), this);
    lblAllSuccess = new QLabel(this);
    setBold(lblAllSuccess);
    lblAllSuccess->hide();
    lblAllSuccessImage = new QLabel(this);
    lblAllSuccessImage->setFixedSize(32, 32);
    lblAllSuccessImage->hide();

    auto *bytes = new QHBoxLayout;
    bytes->addWidget(lblDownloadAllCurrentBytes);
    bytes->addStretch();
    bytes->addWidget(lblDownloadAllTotalBytes);
    auto *outcome = new QHBoxLayout;
    outcome->addWidget(lblAllSuccessImage);
    outcome->addWidget(lblAllSuccess, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDownloadCall);
    buttons->addWidget(btnCancelAll);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll_, 1);
    layout->addWidget(lblAllProgressDesc);
    layout->addWidget(pbAll);
    layout->addLayout(bytes);
    layout->addLayout(outcome);
    layout->addLayout(buttons);

    connect(btnDownloadCall, &QPushButton::clicked, this, &TUpdateDownloadForm::btnDownloadCallClick);
    connect(btnCancelAll, &QPushButton::clicked, this, &TUpdateDownloadForm::btnCancelAllClick);
    connect(statusServer_, &TInstallerStatusServer::statusReceived, this, &TUpdateDownloadForm::InstallerStatus);
    statusServer_->listen();
    QTimer::singleShot(0, this, &TUpdateDownloadForm::StartWork);
}

TUpdateDownloadForm::~TUpdateDownloadForm()
{
    HideWaitPB();
    if (installer_ && installer_->state() != QProcess::NotRunning) {
        // The installer carries on by itself: never kill one halfway, and
        // keep the staging folder it runs from.
        context_.installerLeftRunning = true;
        installer_->disconnect(this);
        installer_->setParent(nullptr);
        installer_ = nullptr;
    }
}

QString TUpdateDownloadForm::InstallerPath(int number) const
{
    return QDir(context_.folder).filePath(context_.infos[number - 1].DownloadName);
}

void TUpdateDownloadForm::SetExpanded(int number, bool on)
{
    TProductPanel &p = panels[number - 1];
    p.expanded = on;
    p.body->setVisible(on);
    p.header->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
}

void TUpdateDownloadForm::SetNoteColor(int number, bool red)
{
    panels[number - 1].lblNote->setStyleSheet(red ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

void TUpdateDownloadForm::StartWork()
{
    if (closing_)
        return;
    int first = 0;
    for (int n = 1; n <= kProductCount; ++n) {
        const TUpdateInfo &info = context_.infos[n - 1];
        TProductPanel &p = panels[n - 1];
        p.shown = info.Checked;
        p.cp->setVisible(p.shown);
        if (!p.shown)
            continue;
        ++shownCount_;
        totalBytes_ += info.UpdSize;
        p.lblNote->setText(QStringLiteral("Click Download button to begin"));
        if (!first)
            first = n;
    }
    if (first) {
        SetExpanded(first, true);
        scroll_->ensureWidgetVisible(panels[first - 1].cp);
    }
    lblDownloadAllTotalBytes->setText(QString::number(qint64(std::nearbyint(double(totalBytes_) / 1048576.0)))
                                      + QStringLiteral(" MBs Total"));
    for (int n = 1; n <= kProductCount; ++n)
        if (panels[n - 1].shown)
            Verify(n);
    btnDownloadCallClick();
}

bool TUpdateDownloadForm::Verify(int number)
{
    TUpdateInfo &info = context_.infos[number - 1];
    TProductPanel &p = panels[number - 1];
    const QString path = InstallerPath(number);
    if (!QFileInfo::exists(path))
        return false;
    if (CompareVersions(FileVersionText(path), info.UpdVer) == 0 && QFileInfo(path).size() == info.UpdSize) {
        p.Progress->setValue(100);
        // An installed product keeps its result and offers nothing more.
        if (info.Checked) {
            p.lblNote->setText(mbs(info.UpdSize) + QStringLiteral(" MBs Downloaded"));
            p.btn->setText(kInstall);
            p.btn->show();
        }
        if (!info.DownloadedSuccessfully) {
            info.DownloadedSuccessfully = true;
            ++verifiedCount_;
            if (useOverall_ && !p.counted) {
                p.counted = true;
                finishedBytes_ += info.UpdSize;
                UpdateOverall(finishedBytes_);
            }
        }
        if (verifiedCount_ >= shownCount_)
            btnDownloadCall->setText(kRetryAll);
        return true;
    }
    QFile::remove(path);
    QFile::remove(info.UpdName);
    if (info.DownloadedSuccessfully) {
        info.DownloadedSuccessfully = false;
        --verifiedCount_;
    }
    p.lblNote->setText(QStringLiteral("Click Download button to begin"));
    p.btn->setText(QStringLiteral("Download"));
    p.Progress->setValue(0);
    return false;
}

void TUpdateDownloadForm::FailPanel(int number, const QString &text, const QString &buttonCaption)
{
    TProductPanel &p = panels[number - 1];
    p.errorShown = true;
    p.lblNote->setText(text);
    SetNoteColor(number, true);
    p.btn->setText(buttonCaption);
    p.btn->show();
    p.Image->setPixmap(imgError_.pixmap(32, 32));
    p.Image->setProperty("error", true);
    p.Image->show();
    SetExpanded(number, true);
    if (!downloadingAll_) {
        btnDownloadCall->setText(kRetryAll);
        btnDownloadCall->show();
    }
}

void TUpdateDownloadForm::Download(int number)
{
    TUpdateInfo &info = context_.infos[number - 1];
    TProductPanel &p = panels[number - 1];
    p.Progress->setValue(0);
    SetNoteColor(number, false);
    p.errorShown = false;
    p.Image->hide();
    p.btn->setText(kCancel);
    p.btn->show();
    p.bytes = 0;
    p.started.start();
    p.file = std::make_unique<QFile>(info.UpdName);
    if (!p.file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        p.file.reset();
        FailPanel(number, QStringLiteral("An error occurred. Please try again."), kRestart);
        QTimer::singleShot(0, this, [this] { NextDownload(); });
        return;
    }
    ItemIdx = number;
    p.transfer->start(QUrl(info.UpdURL), p.file.get());
}

void TUpdateDownloadForm::DownloadProgress(int number, qint64 received)
{
    const TUpdateInfo &info = context_.infos[number - 1];
    TProductPanel &p = panels[number - 1];
    p.bytes = received;
    const qint64 seconds = p.started.elapsed() / 1000;
    if (info.UpdSize > 0)
        p.Progress->setValue(qMax(p.Progress->value(), int(qMin<qint64>(100, received * 100 / info.UpdSize))));
    const long double kb = received / 1024.0L;
    p.lblNote->setText(FormatNumber(kb / 1024.0L, 0, 0, true) + QStringLiteral(" MB Downloaded, Speed = ")
                       + FormatNumber(seconds > 0 ? kb / seconds : 0.0L, 0, 0, true) + QStringLiteral(" KB/Second"));
    if (useOverall_)
        UpdateOverall(finishedBytes_ + received);
}

void TUpdateDownloadForm::UpdateOverall(qint64 current)
{
    if (totalBytes_ > 0)
        pbAll->setValue(int(qMin<qint64>(100, current * 100 / totalBytes_)));
    const double seconds = allStarted_.isValid() ? allStarted_.elapsed() / 1000.0 : 0.0;
    QString text = QString::number(qint64(std::nearbyint(current / 1048576.0))) + QStringLiteral(" MB Downloaded");
    const double speed = seconds >= 1.0 ? current / 1024.0 / seconds : 0.0;
    if (speed > 0)
        text += QStringLiteral(", Speed = ") + QString::number(qint64(std::nearbyint(speed))) + QStringLiteral(" KB/Second");
    lblDownloadAllCurrentBytes->setText(text);
}

void TUpdateDownloadForm::DownloadFinished(int number, TTransfer::Result result)
{
    TUpdateInfo &info = context_.infos[number - 1];
    TProductPanel &p = panels[number - 1];
    if (p.file) {
        p.file->close();
        p.file.reset();
    }
    switch (result) {
    case TTransfer::Result::Ok:
        break;
    case TTransfer::Result::Cancelled:
        p.errorShown = true;  // "Download stopped" stays
        break;
    case TTransfer::Result::ReadTimeout:
        FailPanel(number, QStringLiteral("Your download timed out. Please try again."), kRestart);
        break;
    case TTransfer::Result::ConnectTimeout:
        FailPanel(number, QStringLiteral("Your connection timed out. Please try again."), kRestart);
        break;
    default:
        FailPanel(number, QStringLiteral("An error occurred. Please try again."), kRestart);
        break;
    }
    const QFileInfo temp(info.UpdName);
    if (result == TTransfer::Result::Ok && temp.exists() && temp.size() == info.UpdSize) {
        const QString target = InstallerPath(number);
        QFile file(info.UpdName);
        if (file.open(QIODevice::ReadWrite)) {
            file.setFileTime(info.UpdDateTime, QFileDevice::FileModificationTime);
            file.close();
        }
        QFile::remove(target);
        QFile::rename(info.UpdName, target);
    }
    const bool verified = Verify(number);
    if (!verified && !p.errorShown)
        FailPanel(number, QStringLiteral("Download failed due to incorrect size or date."), kRestart);
    if (closing_)
        return;
    if (p.installWhenVerified) {
        p.installWhenVerified = false;
        if (verified)
            Install(number);
        else
            CheckIdle();
        return;
    }
    if (downloadingAll_)
        NextDownload();
    else
        CheckIdle();
}

void TUpdateDownloadForm::StopDownload(int number)
{
    TProductPanel &p = panels[number - 1];
    p.lblNote->setText(QStringLiteral("Download stopped"));
    p.btn->setText(kRestart);
    p.btn->show();
    p.errorShown = true;
    p.transfer->cancel();
    p.Progress->setValue(0);
    p.bytes = 0;
}

void TUpdateDownloadForm::btnDownloadCallClick()
{
    if (downloadingAll_) {
        CancelAllDownloads();
        return;
    }
    bool missing = false;
    for (int n = 1; n <= kProductCount; ++n)
        if (panels[n - 1].shown && context_.infos[n - 1].Checked && !context_.infos[n - 1].DownloadedSuccessfully)
            missing = true;
    if (missing) {
        cancelAll_ = false;
        lblAllProgressDesc->setText(QStringLiteral("Downloading All Product(s)"));
        lblDownloadAllCurrentBytes->show();
        btnDownloadCall->setText(kCancelAll);
        btnDownloadCall->show();
        useOverall_ = true;
        allStarted_.start();
        downloadingAll_ = true;
        downloadQueue_.clear();
        for (int n = 1; n <= kProductCount; ++n)
            if (panels[n - 1].shown)
                downloadQueue_.append(n);
        NextDownload();
        return;
    }
    DownloadsEnded();
}

void TUpdateDownloadForm::NextDownload()
{
    while (!downloadQueue_.isEmpty() && !cancelAll_ && !closing_) {
        const int n = downloadQueue_.takeFirst();
        TProductPanel &p = panels[n - 1];
        if (!p.transfer->active() && p.btn->text() != kInstall && !context_.infos[n - 1].DownloadedSuccessfully) {
            Download(n);
            return;
        }
    }
    if (!downloadingAll_)
        return;
    downloadingAll_ = false;
    if (cancelAll_ || closing_) {
        CheckIdle();
        return;
    }
    btnDownloadCall->setText(kRetryAll);
    btnDownloadCall->show();
    DownloadsEnded();
}

void TUpdateDownloadForm::CancelAllDownloads()
{
    cancelAll_ = true;
    downloadQueue_.clear();
    downloadingAll_ = false;
    btnDownloadCall->setText(kDownloadAll);
    lblAllProgressDesc->setText(QStringLiteral("Download Cancelled"));
    lblDownloadAllCurrentBytes->hide();
    for (int n = 1; n <= kProductCount; ++n) {
        TProductPanel &p = panels[n - 1];
        if (!p.shown || p.btn->text() == kInstall || !context_.infos[n - 1].Checked)
            continue;
        p.lblNote->setText(QStringLiteral("Download stopped"));
        p.btn->setText(kRestart);
        p.btn->show();
        p.errorShown = true;
        p.transfer->cancel();
    }
    CheckIdle();
}

void TUpdateDownloadForm::DownloadsEnded()
{
    if (btnDownloadCall->text() == kRetryAll && verifiedCount_ > 0)
        InstallAll();
    else
        CheckIdle();
}

void TUpdateDownloadForm::InstallAll()
{
    btnDownloadCall->setEnabled(false);
    installingAll_ = true;
    installQueue_.clear();
    for (int n = 1; n <= kProductCount; ++n)
        installQueue_.append(n);
    NextInstall();
}

void TUpdateDownloadForm::NextInstall()
{
    while (!installQueue_.isEmpty() && !DiscontinueInstalls && !closing_) {
        const int n = installQueue_.takeFirst();
        if (!panels[n - 1].shown)
            continue;
        if (Verify(n) && context_.infos[n - 1].Checked) {
            Install(n);
            if (installing_)
                return;
        }
    }
    installQueue_.clear();
    if (installingAll_) {
        installingAll_ = false;
        btnDownloadCall->setEnabled(true);
    }
    CheckIdle();
}

void TUpdateDownloadForm::PanelButtonClick(int number)
{
    TProductPanel &p = panels[number - 1];
    useOverall_ = false;
    if (p.btn->text() == kCancel) {
        StopDownload(number);
        return;
    }
    if (!context_.infos[number - 1].DownloadedSuccessfully) {
        p.installWhenVerified = true;
        Download(number);
        return;
    }
    if (Verify(number))
        Install(number);
}

// An installer runs only when the server publishes its SHA-256 beside it
// and the file matches; a published signature must verify as well. Answers
// the failure text, empty when the installer may run.
QString TUpdateDownloadForm::IntegrityProblem(int number)
{
    const TUpdateInfo &info = context_.infos[number - 1];
    QNetworkAccessManager &http = *panels[number - 1].idhttp;
    const QUrl base(info.UpdURL);
    const QString kError = QStringLiteral("An error occurred. Please try again.");
    const QString kWrong = QStringLiteral("Download failed due to incorrect size or date.");

    QByteArray published;
    const TTransfer::Result sum =
        TTransfer::fetch(http, context_.options, base.resolved(QUrl(info.DownloadName + QStringLiteral(".sha256"))),
                         published);
    if (sum == TTransfer::Result::NotFound)
        return QStringLiteral("This download cannot be checked: the server offers no checksum for it. "
                              "It was not installed.");
    if (sum != TTransfer::Result::Ok)
        return kError;
    const QByteArray expected = ParseSha256Sidecar(published);
    if (expected.isEmpty())
        return kWrong;

    QFile file(InstallerPath(number));
    if (!file.open(QIODevice::ReadOnly))
        return kWrong;
    const qint64 size = file.size();
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped)
        return kError;
    const QByteArrayView bytes(reinterpret_cast<const char *>(mapped), size);
    if (Sha256Hex(bytes) != expected)
        return kWrong;

    QByteArray signature;
    const TTransfer::Result sig =
        TTransfer::fetch(http, context_.options, base.resolved(QUrl(info.DownloadName + QStringLiteral(".sig"))),
                         signature);
    if (sig == TTransfer::Result::NotFound)
        return {};
    if (sig != TTransfer::Result::Ok)
        return kError;
    const QByteArray key = context_.options.releaseKey.isEmpty() ? ReleaseKey() : context_.options.releaseKey;
    if (!Ed25519Verify(key, bytes, ParseSignatureSidecar(signature)))
        return QStringLiteral("This download's signature is not valid. It was not installed.");
    return {};
}

void TUpdateDownloadForm::Install(int number)
{
    TUpdateInfo &info = context_.infos[number - 1];
    TProductPanel &p = panels[number - 1];
    if (!info.Checked || DiscontinueInstalls || installing_)
        return;
    const QString path = InstallerPath(number);
    const QString problem = IntegrityProblem(number);
    if (!problem.isEmpty()) {
        if (closing_)
            return;
        QFile::remove(path);
        if (info.DownloadedSuccessfully) {
            info.DownloadedSuccessfully = false;
            --verifiedCount_;
        }
        FailPanel(number, problem, kRestart);
        CheckIdle();
        return;
    }
    if (closing_ || DiscontinueInstalls)
        return;
    CloseRunningProgram(Product(number).processName, ProductFolder(number));

    p.lblNote->setText(QStringLiteral("Installing ") + info.AppDesc + QStringLiteral("  Please wait..."));
    SetNoteColor(number, false);
    p.Image->hide();
    SetExpanded(number, true);
    scroll_->ensureWidgetVisible(p.cp);
    SetButtonsEnabled(false);
    InstallTimedOut = true;
    ItemIdx = number;
    installing_ = number;
    SetStayOnTop(false);

    const QString features = context_.featureList.isEmpty() ? info.folder : context_.featureList;
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ReadOwner);
    installer_ = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVOUPDATE_STATUS_SOCKET"), statusServer_->fullServerName());
    installer_->setProcessEnvironment(env);
    installer_->setWorkingDirectory(context_.folder);
    installer_->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(installer_, &QProcess::finished, this, &TUpdateDownloadForm::InstallerEnded);
    installer_->start(path, {QStringLiteral("/v\"ADDLOCAL=%1\"").arg(features)});
    if (!installer_->waitForStarted()) {
        installer_->disconnect(this);
        installer_->deleteLater();
        installer_ = nullptr;
        ShowError(QStringLiteral("Unable to execute installer: ") + path);
        InstallTimedOut = false;
        FailPanel(number, QStringLiteral("Unable to execute installer: ") + path, kRetry);
        installing_ = 0;
        SetStayOnTop(true);
        SetButtonsEnabled(true);
        QTimer::singleShot(0, this, &TUpdateDownloadForm::NextInstall);
    }
}

void TUpdateDownloadForm::InstallerStatus(const TInstallerStatus &status)
{
    const int n = installing_ ? installing_ : ItemIdx;
    if (n < 1)
        return;
    if (status.digit == QLatin1Char('3')) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        return;
    }
    TProductPanel &p = panels[n - 1];
    TUpdateInfo &info = context_.infos[n - 1];
    InstallTimedOut = false;
    p.lblNote->setText(status.text);
    if (status.text.contains(QLatin1String("restart"), Qt::CaseInsensitive))
        RebootNeeded = true;
    if (status.digit == QLatin1Char('0')) {
        FailPanel(n, status.text, kRetry);
    } else if (status.digit == QLatin1Char('1') || status.digit == QLatin1Char('2')) {
        const bool problem = status.digit == QLatin1Char('2');
        p.Image->setPixmap((problem ? imgError_ : imgSuccess_).pixmap(32, 32));
        p.Image->setProperty("error", problem);
        p.Image->show();
        SetNoteColor(n, problem);
        if (problem)
            SetExpanded(n, true);
        ++SuccessfulInstalls;
        info.Checked = false;
        p.btn->setText(QStringLiteral("Modify"));
        p.btn->hide();
    } else {
        return;
    }
    if (installing_)
        ShowWaitPB(QStringLiteral("Please wait while the current installation completes..."),
                   context_.options.statusWaitSeconds, false, this);
}

void TUpdateDownloadForm::InstallerEnded()
{
    const int n = installing_;
    // A report sent just before the installer ended may still be queued.
    statusServer_->drain();
    if (InstallTimedOut) {
        InstallTimedOut = false;
        FailPanel(n, QStringLiteral("The install timed out. Click Retry to try again."), kRetry);
    }
    installing_ = 0;
    if (installer_) {
        installer_->deleteLater();
        installer_ = nullptr;
    }
    SetStayOnTop(true);
    HideWaitPB();
    SetButtonsEnabled(true);
    ShowOutcome();
    if (installingAll_)
        QTimer::singleShot(0, this, &TUpdateDownloadForm::NextInstall);
    else
        CheckIdle();
}

void TUpdateDownloadForm::ShowOutcome()
{
    if (SuccessfulInstalls >= shownCount_) {
        lblAllSuccess->show();
        lblAllSuccessImage->show();
        btnDownloadCall->hide();
        if (RebootNeeded) {
            lblAllSuccess->setText(QStringLiteral("Please restart the computer to complete installation"));
            lblAllSuccess->setStyleSheet(QStringLiteral("color: red"));
            lblAllSuccessImage->setPixmap(imgError_.pixmap(32, 32));
        } else {
            lblAllSuccess->setText(QStringLiteral("All programs have been updated successfully."));
            lblAllSuccess->setStyleSheet(QStringLiteral("color: black"));
            lblAllSuccessImage->setPixmap(imgSuccess_.pixmap(32, 32));
            btnCancelAll->setText(QStringLiteral("Done"));
        }
    } else if (ItemIdx > 0 && panels[ItemIdx - 1].Image->property("error").toBool()) {
        lblAllSuccess->setText(QStringLiteral("All programs have not been updated."));
        lblAllSuccess->setStyleSheet(QStringLiteral("color: red"));
        lblAllSuccessImage->setPixmap(imgError_.pixmap(32, 32));
        lblAllSuccess->show();
        lblAllSuccessImage->show();
    }
}

void TUpdateDownloadForm::SetButtonsEnabled(bool on)
{
    btnDownloadCall->setEnabled(on);
    for (TProductPanel &p : panels)
        p.btn->setEnabled(on);
}

void TUpdateDownloadForm::SetStayOnTop(bool on)
{
    // Changing window flags hides a window; only touch a shown one.
    if (!isVisible() || bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    show();
}

bool TUpdateDownloadForm::busy() const
{
    if (installing_ || downloadingAll_ || installingAll_)
        return true;
    for (const TProductPanel &p : panels)
        if (p.transfer->active())
            return true;
    return false;
}

void TUpdateDownloadForm::CheckIdle()
{
    if (!busy())
        emit workDone();
}

void TUpdateDownloadForm::btnCancelAllClick()
{
    reject();
}

// Quit, Done, Escape and the title bar all end here: no further installs,
// every download cancelled.
void TUpdateDownloadForm::reject()
{
    DiscontinueInstalls = true;
    closing_ = true;
    installQueue_.clear();
    CancelAllDownloads();
    HideWaitPB();
    QDialog::reject();
}
