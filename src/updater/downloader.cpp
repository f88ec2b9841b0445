/*
 * Drives downloads and installs for products numbered from 1, keeping the display state the window
 * reads and signalling changed(n) for product n, or changed(0) for the overall row. A download-all
 * queue runs one transfer at a time: Download starts it, DownloadProgress moves the bars,
 * DownloadFinished moves the file into place and checks it with Verify. When downloads end with
 * something verified, InstallAll queues installs. Install checks checksum and signature and runs
 * the installer as a process, which reports to InstallerStatus through a local status server.
 */
#include "updater/downloader.h"

#include "base/fileutil.h"
#include "base/messages.h"
#include "base/textutil.h"
#include "online/proxysettings.h"
#include "updater/integrity.h"
#include "updater/selection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTimer>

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
}  // namespace

// A release key in the options replaces the built-in one; with neither, nothing can be verified.
QByteArray TrustedReleaseKey(const TUpdaterOptions &options)
{
    return options.releaseKey.isEmpty() ? ReleaseKey() : options.releaseKey;
}

QString CannotVerifyText()
{
    return QStringLiteral("This copy of KVO's Update Program was built without the release key, so it cannot verify "
                          "updates and installs none. Please get the updates from the download page: %1")
        .arg(DownloadPage().toString());
}

TUpdateDownloader::TUpdateDownloader(TUpdaterContext &context, QObject *parent)
    : QObject(parent), context_(context), statusServer_(new TInstallerStatusServer(this))
{
    // One network manager and transfer per product, with its number captured so progress and
    // finish reach the right row; a manager gets the proxy only when one is configured.
    for (int n = 1; n <= kProductCount; ++n) {
        TProductState &s = products_[n - 1];
        Work &w = work_[n - 1];
        s.totalText = mbs(context_.infos[n - 1].UpdSize) + QStringLiteral(" MBs Total");
        s.button = QStringLiteral("Download %1").arg(Product(n).feature);
        w.http = new QNetworkAccessManager(this);
        if (context_.proxy)
            context_.proxy->Apply(*w.http);
        w.transfer = new TTransfer(*w.http, context_.options, this);
        connect(w.transfer, &TTransfer::progress, this, [this, n](qint64 r) { DownloadProgress(n, r); });
        connect(w.transfer, &TTransfer::finished, this, [this, n](TTransfer::Result r) { DownloadFinished(n, r); });
    }
    overall_.progressText = QStringLiteral("Downloading All Product(s)");
    overall_.bytesText = QStringLiteral("0 MB Downloaded");
    overall_.totalText = QStringLiteral("0 MBs Total");
    overall_.callButton = kDownloadAll;
    overall_.quitButton = QStringLiteral("Quit");
    // The server listens from the start because Install hands its name to each installer through
    // the environment.
    connect(statusServer_, &TInstallerStatusServer::statusReceived, this, &TUpdateDownloader::InstallerStatus);
    statusServer_->listen();
}

TUpdateDownloader::~TUpdateDownloader()
{
    if (installer_ && installer_->state() != QProcess::NotRunning) {
        // The installer carries on by itself: never kill one halfway, and
        // keep the staging folder it runs from.
        context_.installerLeftRunning = true;
        installer_->disconnect(this);
        // Without a parent the QProcess is not deleted with this object, which would kill the
        // running installer.
        installer_->setParent(nullptr);
        installer_ = nullptr;
    }
}

QString TUpdateDownloader::InstallerPath(int number) const
{
    return QDir(context_.folder).filePath(context_.infos[number - 1].DownloadName);
}

void TUpdateDownloader::SetExpanded(int number, bool on)
{
    products_[number - 1].expanded = on;
    emit changed(number);
}

void TUpdateDownloader::Start()
{
    if (closing_)
        return;
    // first is the lowest shown product number; it is the one expanded and made current.
    int first = 0;
    for (int n = 1; n <= kProductCount; ++n) {
        const TUpdateInfo &info = context_.infos[n - 1];
        TProductState &s = products_[n - 1];
        s.shown = info.Checked;
        if (s.shown) {
            ++shownCount_;
            totalBytes_ += info.UpdSize;
            s.note = QStringLiteral("Click Download button to begin");
            if (!first)
                first = n;
        }
        emit changed(n);
    }
    if (first) {
        SetExpanded(first, true);
        emit current(first);
    }
    // The total is rounded to whole MiB: 157286400 bytes gives 150 MBs Total.
    overall_.totalText =
        QString::number(qint64(std::nearbyint(double(totalBytes_) / 1048576.0))) + QStringLiteral(" MBs Total");
    if (TrustedReleaseKey(context_.options).isEmpty()) {
        // Nothing could be checked, so nothing is downloaded: the user is
        // sent to the download page instead.
        for (int n = 1; n <= kProductCount; ++n) {
            TProductState &s = products_[n - 1];
            if (!s.shown)
                continue;
            s.note = CannotVerifyText();
            s.noteRed = true;
            emit changed(n);
        }
        overall_.callVisible = false;
        overall_.bytesVisible = false;
        overall_.outcome = CannotVerifyText();
        overall_.outcomeVisible = true;
        overall_.outcomeRed = true;
        overall_.outcomeImage = TStatusImage::Error;
        emit changed(0);
        emit downloadPageOffered(DownloadPage());
        CheckIdle();
        return;
    }
    emit changed(0);
    // Installers already on disk from an earlier run are checked first, so the download-all skips
    // them.
    for (int n = 1; n <= kProductCount; ++n)
        if (products_[n - 1].shown)
            Verify(n);
    DownloadAll();
}

bool TUpdateDownloader::Verify(int number)
{
    TUpdateInfo &info = context_.infos[number - 1];
    TProductState &s = products_[number - 1];
    Work &w = work_[number - 1];
    const QString path = InstallerPath(number);
    if (!QFileInfo::exists(path))
        return false;
    // A file counts as downloaded only when its version text equals UpdVer and its size equals
    // UpdSize exactly.
    if (CompareVersions(FileVersionText(path), info.UpdVer) == 0 && QFileInfo(path).size() == info.UpdSize) {
        s.progress = 100;
        // An installed product keeps its result and offers nothing more.
        if (info.Checked) {
            s.note = mbs(info.UpdSize) + QStringLiteral(" MBs Downloaded");
            s.button = kInstall;
            s.buttonVisible = true;
            s.result = TProductResult::Downloaded;
        }
        // verifiedCount_ rises only on this product's first success, and w.counted keeps its bytes
        // from entering the overall total twice.
        if (!info.DownloadedSuccessfully) {
            info.DownloadedSuccessfully = true;
            ++verifiedCount_;
            if (useOverall_ && !w.counted) {
                w.counted = true;
                finishedBytes_ += info.UpdSize;
                UpdateOverall(finishedBytes_);
            }
        }
        // With every shown product verified the overall button reads Retry All, which
        // DownloadsEnded takes as the cue to install.
        if (verifiedCount_ >= shownCount_) {
            overall_.callButton = kRetryAll;
            emit changed(0);
        }
        emit changed(number);
        return true;
    }
    // Both the installer and its temporary download are deleted, and a product that had counted as
    // verified is uncounted.
    QFile::remove(path);
    QFile::remove(info.UpdName);
    if (info.DownloadedSuccessfully) {
        info.DownloadedSuccessfully = false;
        --verifiedCount_;
    }
    s.note = QStringLiteral("Click Download button to begin");
    s.button = QStringLiteral("Download");
    s.progress = 0;
    emit changed(number);
    return false;
}

void TUpdateDownloader::FailProduct(int number, const QString &text, const QString &buttonCaption)
{
    TProductState &s = products_[number - 1];
    work_[number - 1].errorShown = true;
    s.note = text;
    s.noteRed = true;
    s.button = buttonCaption;
    s.buttonVisible = true;
    s.image = TStatusImage::Error;
    s.imageVisible = true;
    s.expanded = true;
    s.result = TProductResult::Failed;
    emit changed(number);
    // During a download-all the overall button keeps Cancel All; NextDownload sets Retry All when
    // the queue ends.
    if (!downloadingAll_) {
        overall_.callButton = kRetryAll;
        overall_.callVisible = true;
        emit changed(0);
    }
}

void TUpdateDownloader::Download(int number)
{
    TUpdateInfo &info = context_.infos[number - 1];
    TProductState &s = products_[number - 1];
    Work &w = work_[number - 1];
    s.progress = 0;
    s.noteRed = false;
    w.errorShown = false;
    s.imageVisible = false;
    s.button = kCancel;
    s.buttonVisible = true;
    s.result = TProductResult::Pending;
    emit changed(number);
    w.bytes = 0;
    w.started.start();
    // Each attempt starts over in the truncated temporary file UpdName; it is moved to the
    // installer path only after a complete transfer.
    w.file = std::make_unique<QFile>(info.UpdName);
    if (!w.file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        w.file.reset();
        FailProduct(number, QStringLiteral("An error occurred. Please try again."), kRestart);
        // Deferred so the caller, possibly NextDownload's loop, returns before the queue moves on;
        // NextDownload does nothing unless a download-all is running.
        QTimer::singleShot(0, this, [this] { NextDownload(); });
        return;
    }
    ItemIdx = number;
    w.transfer->start(QUrl(info.UpdURL), w.file.get());
}

void TUpdateDownloader::DownloadProgress(int number, qint64 received)
{
    const TUpdateInfo &info = context_.infos[number - 1];
    TProductState &s = products_[number - 1];
    Work &w = work_[number - 1];
    w.bytes = received;
    const qint64 seconds = w.started.elapsed() / 1000;
    if (info.UpdSize > 0)
        s.progress = qMax(s.progress, int(qMin<qint64>(100, received * 100 / info.UpdSize)));
    const long double kb = received / 1024.0L;
    // Speed divides by whole elapsed seconds, so it reads 0 during the first second.
    s.note = FormatNumber(kb / 1024.0L, 0, 0, true) + QStringLiteral(" MB Downloaded, Speed = ")
             + FormatNumber(seconds > 0 ? kb / seconds : 0.0L, 0, 0, true) + QStringLiteral(" KB/Second");
    emit changed(number);
    if (useOverall_)
        UpdateOverall(finishedBytes_ + received);
}

void TUpdateDownloader::UpdateOverall(qint64 current)
{
    if (totalBytes_ > 0)
        overall_.progress = int(qMin<qint64>(100, current * 100 / totalBytes_));
    const double seconds = allStarted_.isValid() ? allStarted_.elapsed() / 1000.0 : 0.0;
    QString text = QString::number(qint64(std::nearbyint(current / 1048576.0))) + QStringLiteral(" MB Downloaded");
    // Overall speed appears only after a full second: 3145728 bytes after 2 s gives 1536
    // KB/Second.
    const double speed = seconds >= 1.0 ? current / 1024.0 / seconds : 0.0;
    if (speed > 0)
        text += QStringLiteral(", Speed = ") + QString::number(qint64(std::nearbyint(speed))) + QStringLiteral(" KB/Second");
    overall_.bytesText = text;
    emit changed(0);
}

void TUpdateDownloader::DownloadFinished(int number, TTransfer::Result result)
{
    TUpdateInfo &info = context_.infos[number - 1];
    Work &w = work_[number - 1];
    // Closed first so the file's size on disk is final before it is compared.
    if (w.file) {
        w.file->close();
        w.file.reset();
    }
    switch (result) {
    case TTransfer::Result::Ok:
        break;
    case TTransfer::Result::Cancelled:
        w.errorShown = true;  // "Download stopped" stays
        break;
    case TTransfer::Result::ReadTimeout:
        FailProduct(number, QStringLiteral("Your download timed out. Please try again."), kRestart);
        break;
    case TTransfer::Result::ConnectTimeout:
        FailProduct(number, QStringLiteral("Your connection timed out. Please try again."), kRestart);
        break;
    default:
        FailProduct(number, QStringLiteral("An error occurred. Please try again."), kRestart);
        break;
    }
    const QFileInfo temp(info.UpdName);
    // Only a complete transfer of exactly UpdSize bytes is stamped with UpdDateTime and renamed
    // over the installer path; otherwise any installer already there is left for Verify to judge.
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
    // Verify runs on every outcome; errorShown keeps a stop or timeout message from being replaced
    // by the size-or-date failure.
    const bool verified = Verify(number);
    if (!verified && !w.errorShown)
        FailProduct(number, QStringLiteral("Download failed due to incorrect size or date."), kRestart);
    if (closing_)
        return;
    // Set by ProductButton for a single product: it is installed as soon as it verifies, outside
    // any queue.
    if (w.installWhenVerified) {
        w.installWhenVerified = false;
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

void TUpdateDownloader::StopDownload(int number)
{
    TProductState &s = products_[number - 1];
    Work &w = work_[number - 1];
    // The stopped text and errorShown are set before the cancel, so the Cancelled result in
    // DownloadFinished leaves them in place.
    s.note = QStringLiteral("Download stopped");
    s.button = kRestart;
    s.buttonVisible = true;
    w.errorShown = true;
    emit changed(number);
    w.transfer->cancel();
    s.progress = 0;
    w.bytes = 0;
    emit changed(number);
}

void TUpdateDownloader::DownloadAll()
{
    // The overall button toggles: pressing it while a download-all runs cancels it.
    if (downloadingAll_) {
        CancelAllDownloads();
        return;
    }
    bool missing = false;
    // Only a shown, checked and not yet verified product makes a download necessary; without one
    // the run goes straight to DownloadsEnded.
    for (int n = 1; n <= kProductCount; ++n)
        if (products_[n - 1].shown && context_.infos[n - 1].Checked && !context_.infos[n - 1].DownloadedSuccessfully)
            missing = true;
    if (missing) {
        cancelAll_ = false;
        overall_.progressText = QStringLiteral("Downloading All Product(s)");
        overall_.bytesVisible = true;
        overall_.callButton = kCancelAll;
        overall_.callVisible = true;
        emit changed(0);
        useOverall_ = true;
        allStarted_.start();
        downloadingAll_ = true;
        downloadQueue_.clear();
        // Every shown product is queued; NextDownload skips those already verified, showing
        // Install, or still transferring.
        for (int n = 1; n <= kProductCount; ++n)
            if (products_[n - 1].shown)
                downloadQueue_.append(n);
        NextDownload();
        return;
    }
    DownloadsEnded();
}

void TUpdateDownloader::NextDownload()
{
    // Starts at most one download per call; DownloadFinished calls back here for the next one.
    while (!downloadQueue_.isEmpty() && !cancelAll_ && !closing_) {
        const int n = downloadQueue_.takeFirst();
        if (!work_[n - 1].transfer->active() && products_[n - 1].button != kInstall
            && !context_.infos[n - 1].DownloadedSuccessfully) {
            Download(n);
            return;
        }
    }
    // An empty queue outside a download-all, for example after a file-open failure in a single
    // download, ends here with nothing more done.
    if (!downloadingAll_)
        return;
    downloadingAll_ = false;
    if (cancelAll_ || closing_) {
        CheckIdle();
        return;
    }
    overall_.callButton = kRetryAll;
    overall_.callVisible = true;
    emit changed(0);
    DownloadsEnded();
}

void TUpdateDownloader::CancelAllDownloads()
{
    cancelAll_ = true;
    downloadQueue_.clear();
    downloadingAll_ = false;
    overall_.callButton = kDownloadAll;
    overall_.progressText = QStringLiteral("Download Cancelled");
    overall_.bytesVisible = false;
    emit changed(0);
    for (int n = 1; n <= kProductCount; ++n) {
        TProductState &s = products_[n - 1];
        // Products ready to install or unchecked are left alone; the others are marked stopped
        // before their transfer is cancelled.
        if (!s.shown || s.button == kInstall || !context_.infos[n - 1].Checked)
            continue;
        s.note = QStringLiteral("Download stopped");
        s.button = kRestart;
        s.buttonVisible = true;
        work_[n - 1].errorShown = true;
        emit changed(n);
        work_[n - 1].transfer->cancel();
    }
    CheckIdle();
}

void TUpdateDownloader::DownloadsEnded()
{
    // Installs start on their own only when the run ended with Retry All showing and at least one
    // product verified.
    if (overall_.callButton == kRetryAll && verifiedCount_ > 0)
        InstallAll();
    else
        CheckIdle();
}

void TUpdateDownloader::InstallAll()
{
    overall_.callEnabled = false;
    emit changed(0);
    installingAll_ = true;
    installQueue_.clear();
    // Every number is queued; NextInstall skips hidden, unverified and unchecked products.
    for (int n = 1; n <= kProductCount; ++n)
        installQueue_.append(n);
    NextInstall();
}

void TUpdateDownloader::NextInstall()
{
    // Install may return without starting a process, for example after a failed integrity check,
    // so the loop goes on; once installing_ is set it stops, and InstallerEnded resumes it.
    while (!installQueue_.isEmpty() && !DiscontinueInstalls && !closing_) {
        const int n = installQueue_.takeFirst();
        if (!products_[n - 1].shown)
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
        overall_.callEnabled = true;
        emit changed(0);
    }
    CheckIdle();
}

void TUpdateDownloader::ProductButton(int number)
{
    // Actions on one product leave the overall bar alone.
    useOverall_ = false;
    // Three cases: Cancel stops the transfer, an unverified product is downloaded and then
    // installed once verified, and a verified one is rechecked and installed.
    if (products_[number - 1].button == kCancel) {
        StopDownload(number);
        return;
    }
    if (!context_.infos[number - 1].DownloadedSuccessfully) {
        work_[number - 1].installWhenVerified = true;
        Download(number);
        return;
    }
    if (Verify(number))
        Install(number);
}

// An installer runs only when the server publishes its SHA-256 beside it,
// the file matches, and the signature beside it is the release key's.
// Answers the failure text, empty when the installer may run.
QString TUpdateDownloader::IntegrityProblem(int number)
{
    const TUpdateInfo &info = context_.infos[number - 1];
    QNetworkAccessManager &http = *work_[number - 1].http;
    const QUrl base(info.UpdURL);
    const QString kError = QStringLiteral("An error occurred. Please try again.");
    const QString kWrong = QStringLiteral("Download failed due to incorrect size or date.");
    // Checks run in this order, and the first failure is returned: key, checksum file, checksum
    // match, signature file, signature.
    const QByteArray key = TrustedReleaseKey(context_.options);
    if (key.isEmpty())
        return CannotVerifyText();

    QByteArray published;
    // The sidecar addresses resolve against UpdURL, so they sit beside the download on the server.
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
    // The installer is mapped once, and the same bytes are hashed and signature-checked; an empty
    // file maps nothing and is checked as zero bytes.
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
        return QStringLiteral("This download is not signed, so it cannot be checked. It was not installed.");
    if (sig != TTransfer::Result::Ok)
        return kError;
    if (!Ed25519Verify(key, bytes, ParseSignatureSidecar(signature)))
        return QStringLiteral("This download's signature is not valid. It was not installed.");
    return {};
}

void TUpdateDownloader::Install(int number)
{
    TUpdateInfo &info = context_.infos[number - 1];
    TProductState &s = products_[number - 1];
    // Does nothing for an unchecked product, after Quit, or while another installer runs.
    if (!info.Checked || DiscontinueInstalls || installing_)
        return;
    const QString path = InstallerPath(number);
    const QString problem = IntegrityProblem(number);
    if (!problem.isEmpty()) {
        // If the window began closing during the check, nothing more is changed; otherwise the
        // failed installer is deleted and uncounted.
        if (closing_)
            return;
        QFile::remove(path);
        if (info.DownloadedSuccessfully) {
            info.DownloadedSuccessfully = false;
            --verifiedCount_;
        }
        FailProduct(number, problem, kRestart);
        CheckIdle();
        return;
    }
    if (closing_ || DiscontinueInstalls)
        return;
    // A running copy of the product is closed before its installer starts.
    CloseRunningProgram(Product(number).processName, ProductFolder(number));

    s.note = QStringLiteral("Installing ") + info.AppDesc + QStringLiteral("  Please wait...");
    s.noteRed = false;
    s.imageVisible = false;
    s.expanded = true;
    emit changed(number);
    emit current(number);
    SetButtonsEnabled(false);
    // Any status report clears this flag; if it is still set when the process ends, the install is
    // reported as timed out.
    InstallTimedOut = true;
    ItemIdx = number;
    installing_ = number;
    emit stayOnTop(false);

    // A non-empty feature list from the context overrides the product's own folder value in the
    // ADDLOCAL argument.
    const QString features = context_.featureList.isEmpty() ? info.folder : context_.featureList;
    // The downloaded file must be executable by its owner.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ReadOwner);
    installer_ = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The installer finds the status server through this variable.
    env.insert(QStringLiteral("KVOUPDATE_STATUS_SOCKET"), statusServer_->fullServerName());
    // Where the product keeps its files: for an installed Movara the per-user
    // data folder, never the read-only share/movara.
    env.insert(QStringLiteral("KVOUPDATE_TARGET_DIR"), ProductFolder(number));
    installer_->setProcessEnvironment(env);
    installer_->setWorkingDirectory(context_.folder);
    installer_->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(installer_, &QProcess::finished, this, &TUpdateDownloader::InstallerEnded);
    installer_->start(path, {QStringLiteral("/v\"ADDLOCAL=%1\"").arg(features)});
    // On a failed start, the process is released, the error is shown both as a message and on the
    // product row, and the buttons come back.
    if (!installer_->waitForStarted()) {
        installer_->disconnect(this);
        installer_->deleteLater();
        installer_ = nullptr;
        ShowError(context_.Messages(), QStringLiteral("Unable to execute installer: ") + path);
        InstallTimedOut = false;
        FailProduct(number, QStringLiteral("Unable to execute installer: ") + path, kRetry);
        installing_ = 0;
        emit stayOnTop(true);
        SetButtonsEnabled(true);
        // Deferred so Install returns first; NextInstall then carries on with any queue left.
        QTimer::singleShot(0, this, &TUpdateDownloader::NextInstall);
    }
}

void TUpdateDownloader::InstallerStatus(const TInstallerStatus &status)
{
    // Falls back to ItemIdx for reports handled after installing_ was cleared, such as those
    // drained in InstallerEnded.
    const int n = installing_ ? installing_ : ItemIdx;
    if (n < 1)
        return;
    // Digit 3 only asks for the window to be raised and changes nothing else.
    if (status.digit == QLatin1Char('3')) {
        emit raiseRequested();
        return;
    }
    TProductState &s = products_[n - 1];
    TUpdateInfo &info = context_.infos[n - 1];
    InstallTimedOut = false;
    s.note = status.text;
    // Any report whose text mentions a restart, in any letter case, marks a reboot as needed, a
    // failure report included.
    if (status.text.contains(QLatin1String("restart"), Qt::CaseInsensitive))
        RebootNeeded = true;
    if (status.digit == QLatin1Char('0')) {
        FailProduct(n, status.text, kRetry);
    } else if (status.digit == QLatin1Char('1') || status.digit == QLatin1Char('2')) {
        // Digits 1 and 2 both count as installed, with 2 showing the error image and a red note;
        // the product is then unchecked so it is not installed again.
        const bool problem = status.digit == QLatin1Char('2');
        s.image = problem ? TStatusImage::Error : TStatusImage::Success;
        s.imageVisible = true;
        s.noteRed = problem;
        if (problem)
            s.expanded = true;
        s.result = problem ? TProductResult::InstalledWithProblem : TProductResult::Installed;
        ++SuccessfulInstalls;
        info.Checked = false;
        s.button = QStringLiteral("Modify");
        s.buttonVisible = false;
        emit changed(n);
    } else {
        emit changed(n);
        return;
    }
    // If the process is still running after its final report, the window shows a wait message for
    // statusWaitSeconds.
    if (installing_)
        emit waitRequested(QStringLiteral("Please wait while the current installation completes..."),
                           context_.options.statusWaitSeconds);
}

void TUpdateDownloader::InstallerEnded()
{
    const int n = installing_;
    // A report sent just before the installer ended may still be queued.
    statusServer_->drain();
    // Checked after the drain, so a last report still clears the flag before it is read.
    if (InstallTimedOut) {
        InstallTimedOut = false;
        FailProduct(n, QStringLiteral("The install timed out. Click Retry to try again."), kRetry);
    }
    installing_ = 0;
    if (installer_) {
        installer_->deleteLater();
        installer_ = nullptr;
    }
    emit stayOnTop(true);
    emit waitEnded();
    SetButtonsEnabled(true);
    ShowOutcome();
    // An install-all continues on the next event-loop turn; otherwise workDone follows if nothing
    // else is busy.
    if (installingAll_)
        QTimer::singleShot(0, this, &TUpdateDownloader::NextInstall);
    else
        CheckIdle();
}

void TUpdateDownloader::ShowOutcome()
{
    // With 2 shown products and 1 successful install the full outcome stays hidden, and the
    // partial message appears only if the last item shows the error image.
    if (SuccessfulInstalls >= shownCount_) {
        overall_.outcomeVisible = true;
        overall_.callVisible = false;
        if (RebootNeeded) {
            overall_.outcome = QStringLiteral("Please restart the computer to complete installation");
            overall_.outcomeRed = true;
            overall_.outcomeImage = TStatusImage::Error;
        } else {
            overall_.outcome = QStringLiteral("All programs have been updated successfully.");
            overall_.outcomeRed = false;
            overall_.outcomeImage = TStatusImage::Success;
            overall_.quitButton = QStringLiteral("Done");
        }
        emit changed(0);
    } else if (ItemIdx > 0 && products_[ItemIdx - 1].image == TStatusImage::Error) {
        overall_.outcome = QStringLiteral("All programs have not been updated.");
        overall_.outcomeRed = true;
        overall_.outcomeImage = TStatusImage::Error;
        overall_.outcomeVisible = true;
        emit changed(0);
    }
}

void TUpdateDownloader::SetButtonsEnabled(bool on)
{
    overall_.callEnabled = on;
    emit changed(0);
    for (int n = 1; n <= kProductCount; ++n) {
        products_[n - 1].buttonEnabled = on;
        emit changed(n);
    }
}

bool TUpdateDownloader::busy() const
{
    // Any running install, queue or active transfer counts as busy.
    if (installing_ || downloadingAll_ || installingAll_)
        return true;
    for (const Work &w : work_)
        if (w.transfer->active())
            return true;
    return false;
}

void TUpdateDownloader::CheckIdle()
{
    if (!busy())
        emit workDone();
}

void TUpdateDownloader::Quit()
{
    // The flags are set before cancelling so the download and install loops and DownloadFinished
    // stop at once; a running installer is left to the destructor, which leaves it running.
    DiscontinueInstalls = true;
    closing_ = true;
    installQueue_.clear();
    CancelAllDownloads();
    emit waitEnded();
}
