#pragma once

#include "report/rpttypes.h"

#include <QDialog>
#include <QImage>

#include <memory>

class TUserMessages;

class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QWidget;
class TReportProcessor;

// "Print Preview": one page of a report at a zoom of 20 to 200 percent.
class TRpcprevForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MinZoom = 20;
    static constexpr int MaxZoom = 200;

    // Without a presenter, drawing errors go to standard error.
    TRpcprevForm(const QString &title, TReportProcessor &processor, QWidget *parent = nullptr,
                 TUserMessages *messages = nullptr);
    ~TRpcprevForm() override;

    // Applies a zoom (clamped) and redraws.
    void ZoomChange(int zoom);
    // Shows a page (0 or below shows page 1).
    void PageChange(int page);
    // A click on the picture: left zooms in, right zooms out by 20.
    void ImageClick(Qt::MouseButton button, const QPoint &pos);

    int zoom() const { return fZoom; }
    int page() const { return fPage; }
    const QImage &picture() const { return fPicture; }

    TReportProcessor *Rpc = nullptr;
    int imageW100 = 0;
    int imageH100 = 0;
    bool init = false;

    QSpinBox *PageField = nullptr;
    QSpinBox *ZoomField = nullptr;
    QPushButton *oxButton1 = nullptr;  // "&Print Page"
    QPushButton *oxButton2 = nullptr;  // "&Exit"
    QScrollArea *ScrollBox1 = nullptr;
    QLabel *Image1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DrawPage();
    void PrintPageClick();

    int fZoom = 40;
    int fPage = 1;
    QImage fPicture;
    TPrintRange fSavedRange;
    std::unique_ptr<TUserMessages> fOwnMessages;
    TUserMessages *fMessages;
};

// The preview window, modal; the print range is put back when it closes.
void ShowPrintPreview(const QString &title, TReportProcessor &processor, TUserMessages *messages);
