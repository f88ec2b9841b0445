#pragma once

#include "updater/installstatus.h"
#include "updater/products.h"
#include "updater/transfer.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <array>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QProcess;

// The pictures a product's panel and the closing message can show.
enum class TStatusImage { None, Success, Error };

// Where a product stands in this run.
enum class TProductResult { Pending, Downloaded, Installed, InstalledWithProblem, Failed };

// What one product's panel shows; the window draws exactly this.
struct TProductState
{
    bool shown = false;          // chosen for this run
    bool expanded = false;
    QString totalText;           // "<n> MBs Total"
    int progress = 0;            // 0..100
    QString note;
    bool noteRed = false;
    QString button;              // caption of the panel's button
    bool buttonVisible = false;
    bool buttonEnabled = true;
    // The picture is kept while hidden: the closing message looks at the
    // last one given.
    TStatusImage image = TStatusImage::None;
    bool imageVisible = false;
    TProductResult result = TProductResult::Pending;
};

// What the window shows under the panels.
struct TOverallState
{
    QString progressText;        // "Downloading All Product(s)", "Download Cancelled"
    int progress = 0;            // 0..100
    QString bytesText;           // "<n> MB Downloaded[, Speed = <k> KB/Second]"
    bool bytesVisible = true;
    QString totalText;           // "<n> MBs Total"
    QString callButton;          // "Download All Updates" and its other captions
    bool callVisible = false;
    bool callEnabled = true;
    QString quitButton;          // "Quit", then "Done"
    QString outcome;
    bool outcomeVisible = false;
    bool outcomeRed = false;
    TStatusImage outcomeImage = TStatusImage::None;
};

// The key installers must be signed by: the run's (tests), else the one the
// program was built with; empty when there is none.
QByteArray TrustedReleaseKey(const TUpdaterOptions &options);
// What the updater says when it has no key to check updates with.
QString CannotVerifyText();

// Downloads, checks and runs the chosen installers, one after another, and
// follows what the installers report. Holds what the download window shows
// as plain data; the window draws it on changed() and hands clicks back.
class TUpdateDownloader : public QObject
{
    Q_OBJECT
public:
    explicit TUpdateDownloader(TUpdaterContext &context, QObject *parent = nullptr);
    ~TUpdateDownloader() override;

    const TProductState &product(int number) const { return products_[number - 1]; }
    const TOverallState &overall() const { return overall_; }

    int SuccessfulInstalls = 0;     // installers that reported a result
    int ItemIdx = 0;                // the product being worked on
    bool InstallTimedOut = false;   // an installer runs and has not reported yet
    bool RebootNeeded = false;
    bool DiscontinueInstalls = false;

    // Shows the chosen products, takes verified installers already on disk
    // and downloads the rest.
    void Start();
    // "Download All Updates" and its other captions.
    void DownloadAll();
    // A product's own button: "Cancel", "Restart", "Retry", "Install".
    void ProductButton(int number);
    void SetExpanded(int number, bool on);
    // "Quit", "Done" or closing the window: no further installs, every
    // download cancelled. A running installer carries on by itself.
    void Quit();
    bool busy() const;

signals:
    // A product's state changed; number 0 stands for the overall part.
    void changed(int number);
    // Nothing is downloading or installing any more.
    void workDone();
    // The product the user should see now.
    void current(int number);
    // An installer asked to have the window in front.
    void raiseRequested();
    // The window gives way to a running installer and takes the front back after.
    void stayOnTop(bool on);
    // The wait window, without a close box, while an installer finishes.
    void waitRequested(const QString &message, int seconds);
    void waitEnded();
    // No update can be verified: the user may get them from this page.
    void downloadPageOffered(const QUrl &page);

private:
    struct Work
    {
        QNetworkAccessManager *http = nullptr;
        TTransfer *transfer = nullptr;
        std::unique_ptr<QFile> file;
        QElapsedTimer started;
        qint64 bytes = 0;
        bool counted = false;           // its bytes are in the finished total
        bool installWhenVerified = false;
        bool errorShown = false;
    };

    void Download(int number);
    void DownloadProgress(int number, qint64 received);
    void DownloadFinished(int number, TTransfer::Result result);
    void StopDownload(int number);
    void CancelAllDownloads();
    void NextDownload();
    void DownloadsEnded();
    bool Verify(int number);
    void FailProduct(int number, const QString &text, const QString &buttonCaption);
    void InstallAll();
    void NextInstall();
    void Install(int number);
    QString IntegrityProblem(int number);
    void InstallerStatus(const TInstallerStatus &status);
    void InstallerEnded();
    void ShowOutcome();
    void SetButtonsEnabled(bool on);
    void UpdateOverall(qint64 current);
    void CheckIdle();
    QString InstallerPath(int number) const;

    TUpdaterContext &context_;
    TInstallerStatusServer *statusServer_;
    std::array<TProductState, kProductCount> products_;  // index = number - 1
    std::array<Work, kProductCount> work_;
    TOverallState overall_;
    QProcess *installer_ = nullptr;
    int installing_ = 0;
    int shownCount_ = 0;
    int verifiedCount_ = 0;
    qint64 finishedBytes_ = 0;
    qint64 totalBytes_ = 0;
    bool cancelAll_ = false;
    bool useOverall_ = false;
    bool downloadingAll_ = false;
    bool installingAll_ = false;
    bool closing_ = false;
    QList<int> downloadQueue_;
    QList<int> installQueue_;
    QElapsedTimer allStarted_;
};
