#pragma once

#include "updater/downloader.h"

#include <QDialog>
#include <QIcon>
#include <array>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

// One product's collapsible panel.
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
};

// The download window: draws what the downloader holds and hands it the
// clicks.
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

    TUpdateDownloader &downloader() { return *downloader_; }
    bool busy() const { return downloader_->busy(); }
    void btnDownloadCallClick();
    void btnCancelAllClick();
    void PanelButtonClick(int number);
    bool PanelExpanded(int number) const { return downloader_->product(number).expanded; }

signals:
    // Nothing is downloading or installing any more (the tests wait for it).
    void workDone();

protected:
    void reject() override;

private:
    void Draw(int number);
    void DrawOverall();
    void ShowCurrent(int number);
    void BringToFront();
    void SetStayOnTop(bool on);
    QPixmap Picture(TStatusImage image) const;

    TUpdateDownloader *downloader_;
    QScrollArea *scroll_;
    QIcon imgSuccess_;
    QIcon imgError_;
};
