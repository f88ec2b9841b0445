#pragma once

#include "diagnostics/installinfo.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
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

    TInstallInfoForm(const TInstallInfoSource &source, TUserMessages &messages, QWidget *parent = nullptr);
    ~TInstallInfoForm() override;

    // Without a handler the e-mail button is disabled.
    void setEmailHandler(EmailHandler handler);
    void setZipNameQuestion(ZipNameQuestion ask) { askZipName_ = std::move(ask); }
    void setUrlOpener(UrlOpener open) { openUrl_ = std::move(open); }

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

private:
    void SaveClick();
    void PrintClick();
    void sbEmailClick();
    QString askZipNameWithDialog();

    std::unique_ptr<TInstallInfoSession> session_;
    TUserMessages &messages_;
    EmailHandler email_;
    ZipNameQuestion askZipName_;
    UrlOpener openUrl_;
};
