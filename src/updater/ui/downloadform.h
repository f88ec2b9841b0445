#pragma once

#include "updater/installstatus.h"
#include "updater/products.h"
#include "updater/transfer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <array>
#include <memory>

class QFile;
class QLabel;
class QNetworkAccessManager;
class QProcess;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

// One product's collapsible panel with its own HTTP client.
struct TProductPanel
{
    QWidget *cp = nullptr;          // the whole panel
    QToolButton *header = nullptr;  // the product name; expands and collapses
    QWidget *body = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *lblNote = nullptr;
    QLabel *TotalMBs = nullptr;
    QLabel *Image = nullptr;
    QPushButton *btn = nullptr;
    QNetworkAccessManager *idhttp = nullptr;
    TTransfer *transfer = nullptr;
    std::unique_ptr<QFile> file;
    QElapsedTimer started;
    qint64 bytes = 0;
    bool counted = false;           // its bytes are in the finished total
    bool installWhenVerified = false;
    bool errorShown = false;
    bool shown = false;
    bool expanded = false;
};

// Downloads, checks and runs the chosen installers, one after another.
class TUpdateDownloadForm : public QDialog
{
    Q_OBJECT
public:
    explicit TUpdateDownloadForm(TUpdaterContext &context, QWidget *parent = nullptr);
    ~TUpdateDownloadForm() override;

    std::array<TProductPanel, kProductCount> panels;  // index = number - 1
    QLabel *lblAllProgressDesc;
    QProgressBar *pbAll;
    QLabel *lblDownloadAllCurrentBytes;
    QLabel *lblDownloadAllTotalBytes;
    QPushButton *btnDownloadCall;
    QPushButton *btnCancelAll;
    QLabel *lblAllSuccess;
    QLabel *lblAllSuccessImage;

    int SuccessfulInstalls = 0;
    int ItemIdx = 0;
    bool InstallTimedOut = false;
    bool RebootNeeded = false;
    bool DiscontinueInstalls = false;

    bool busy() const;
    void btnDownloadCallClick();
    void btnCancelAllClick();
    void PanelButtonClick(int number);
    bool PanelExpanded(int number) const { return panels[number - 1].expanded; }

signals:
    // Nothing is downloading or installing any more (the tests wait for it).
    void workDone();

protected:
    void reject() override;

private:
    void StartWork();
    void Download(int number);
    void DownloadProgress(int number, qint64 received);
    void DownloadFinished(int number, TTransfer::Result result);
    void StopDownload(int number);
    void CancelAllDownloads();
    void NextDownload();
    void DownloadsEnded();
    bool Verify(int number);
    void FailPanel(int number, const QString &text, const QString &buttonCaption);
    void SetExpanded(int number, bool on);
    void InstallAll();
    void NextInstall();
    void Install(int number);
    QString IntegrityProblem(int number);
    void InstallerStatus(const TInstallerStatus &status);
    void InstallerEnded();
    void ShowOutcome();
    void SetButtonsEnabled(bool on);
    void SetStayOnTop(bool on);
    void UpdateOverall(qint64 current);
    void CheckIdle();
    QString InstallerPath(int number) const;
    void SetNoteColor(int number, bool red);

    TUpdaterContext &context_;
    TInstallerStatusServer *statusServer_;
    QScrollArea *scroll_;
    QIcon imgSuccess_;
    QIcon imgError_;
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
