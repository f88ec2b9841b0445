#pragma once

#include "diagnostics/installinfo.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QThread;
class QTextBrowser;
class QTextDocument;
class QToolBar;
class QToolButton;
class TUserMessages;

// "Ventrix Installation Information": the report for support cases, with
// the installers' logs and the file and settings log behind its links, saved
// as a ZIP file, printed or e-mailed to the maker.
// A document's text with each table row on one line, its cells apart by
// tabs (the form pastes so into editors and spreadsheets).
QString TabbedText(const QTextDocument &doc);

class TInstallInfoForm : public QDialog
{
    Q_OBJECT

public:
    // Hands the report PDF and the log files to the e-mail window; the PDF
    // is removed when the handler returns (the e-mail window may remove it
    // first).
    using EmailHandler = std::function<void(const QString &reportPdf, const QStringList &logFiles)>;
    // The ZIP file's name; empty when the user cancels.
    using ZipNameQuestion = std::function<QString(QWidget *parent)>;
    using UrlOpener = std::function<void(const QUrl &url)>;

    // Now: the facts are collected before the constructor returns. In the
    // background: the window opens at once saying it collects them, which a
    // worker thread does (with the progress window when it takes longer than
    // a second); Save, Print and E-Mail wait for them.
    enum class TCollect { Now, InBackground };

    TInstallInfoForm(const TInstallInfoSource &source, TUserMessages &messages, QWidget *parent = nullptr,
                     TCollect collect = TCollect::Now);
    ~TInstallInfoForm() override;

    // Without a handler the e-mail button is disabled.
    void setEmailHandler(EmailHandler handler);
    void setZipNameQuestion(ZipNameQuestion ask) { askZipName_ = std::move(ask); }
    void setUrlOpener(UrlOpener open) { openUrl_ = std::move(open); }

    // Once collected (always, when made with TCollect::Now).
    bool collected() const { return bool(session_); }
    const TInstallInfoSession &session() const { return *session_; }

    // The report as a PDF file in the working folder; its path, or empty
    // with error set.
    QString MakeReportPdf(QString &error) const;
    // Zips the log files and the report PDF into zipName; tells the user
    // when it fails.
    bool SaveZip(const QString &zipName);

    QTextBrowser *WPRichText1 = nullptr;
    QToolBar *WPToolBar1 = nullptr;
    QAction *SaveAction = nullptr;
    QAction *PrintAction = nullptr;
    QAction *CopyAction = nullptr;
    QAction *SelectAllAction = nullptr;
    QToolButton *sbEmail = nullptr;

    // Copies the selection, or the whole report when nothing is selected.
    void CopyClick();

signals:
    // The facts collected in the background are shown.
    void collectionFinished();

private:
    void startCollecting(const TInstallInfoSource &source);
    void showCollected();
    void setActionsEnabled(bool enabled);
    void SaveClick();
    void PrintClick();
    void sbEmailClick();
    QString askZipNameWithDialog();

    std::unique_ptr<TInstallInfoSession> session_;
    // Written by the worker thread only, taken over when it has finished.
    std::unique_ptr<TInstallInfoSession> collectedSession_;
    std::unique_ptr<QThread> collector_;
    QPointer<QWidget> waitForm_;
    TUserMessages &messages_;
    EmailHandler email_;
    ZipNameQuestion askZipName_;
    UrlOpener openUrl_;
};
