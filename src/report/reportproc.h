#pragma once

#include "report/pfreport.h"
#include "report/rpttypes.h"

#include <QBrush>
#include <QImage>
#include <QPageLayout>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QPaintDevice;
class QPainter;
class QPdfWriter;

// Runs report templates against one output: a canvas (preview, images, SVG),
// a PDF file or, in the desktop program, the printer (TPrinterReportProcessor).
class TReportProcessor : public TReportRunHost
{
public:
    using TVariableEvent = std::function<QString(TReportProcessor &, TVariable &, QByteArray &buf)>;
    using TCustomEvent = std::function<void(TReportProcessor &, int id, const QRect &bounds, const QString &text, QPainter &canvas)>;
    using TNewLineEvent = std::function<void(TReportProcessor &, int &yPos, int &indent1, int &indent2, TMargins &margins)>;
    using TPrintEvent = std::function<void(TReportProcessor &)>;
    using TPrintEventCanvas = std::function<void(TReportProcessor &, QPainter &)>;

    TReportProcessor();
    ~TReportProcessor() override;
    TReportProcessor(const TReportProcessor &) = delete;
    TReportProcessor &operator=(const TReportProcessor &) = delete;

    bool EndPrintJob = true;
    bool CalcTotalPages = false;
    TVariableEvent OnVariable;
    TCustomEvent OnCustom;
    TNewLineEvent OnNewLine;
    TPrintEvent OnNewPage;
    TPrintEventCanvas OnPrePrint;
    TPrintEventCanvas OnPostPrint;
    bool ResetStream = true;
    QString TxtFileName;
    QString Title;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    bool Encrypted = false;
    int GlobalXAdjust = 0;   // report units
    int GlobalYAdjust = 0;
    QString PrintToFileName;
    int PDFRotation = 0;
    int Zoom = 100;
    double PageWidthHeightMult = 1.0;
    // The pages drawn; the preview narrows it to the page it shows.
    TPrintRange printRange;

    void InitProperties(const QString &pTitle, const QString &pTxtFileName, bool pEndPrintJob,
                        bool pCalcTotalPages, QIODevice *pStream);

    // The printer. The core has none: these raise EMyException unless a
    // derived processor (the desktop program's) provides them.
    void PrintInit(const QString &pTitle, const QString &pTxtFileName, bool pEndPrintJob, bool pCalcTotalPages);
    void PrintInitStream(const QString &pTitle, QIODevice *pStream, bool pEndPrintJob, bool pCalcTotalPages);
    void PrintPreviewInit(const QString &pTitle, const QString &pTxtFileName, bool pEndPrintJob,
                          bool pCalcTotalPages, QIODevice *pStream);
    virtual void PrintReport();
    virtual void PrintPreview();
    virtual int TotalPagesFunc();
    virtual bool IsColorPrinter(TPrintDestination dest) const;
    virtual double HPrintScreenRatio() const { return 1.0; }
    virtual double VPrintScreenRatio() const { return 1.0; }
    // The printer's sheet at resolution dpi (the core assumes US Letter).
    virtual QSize PrinterPageSize(int dpiX, int dpiY) const;

    // Canvas outputs.
    void PreviewReport(QPainter &canvas, int left, int top, int width, int height, TPrintDestination dest);
    void PrintToCanvas(QPainter &canvas, TPrintDestination dest);
    int TotalPagesFuncCanvas(QPainter &canvas, TPrintDestination dest);
    // 8.5 x 11 inches (turned for landscape) at the device's resolution.
    QSize StandardPageSize(const QPaintDevice &device, TPrintDestination dest) const;
    // All pages one below the other; width 0 takes the standard page size.
    QImage PrintToBitmap(int width, int height);
    // The file outputs raise EMyException naming the file when they fail.
    // An encoder turns the picture into file bytes or says why it cannot.
    using ImageEncoder = std::function<bool(const QImage &image, QByteArray &data, QString &error)>;
    void PrintToBitmapFile(const QString &fileName, int width, int height);
    void PrintToGifFile(const QString &fileName, int width, int height);
    void PrintToPngFile(const QString &fileName, int width, int height);
    void PrintToJpegFile(const QString &fileName, int width, int height);
    // The metafile output: an SVG drawing of all pages one below the other.
    void PrintToEMF(const QString &fileName);
    void PrintToPDF(const QString &fileName, const QString &author, const QString &producer,
                    int rotation = 0, double aWidth = 8.5, double aHeight = 11);
    void StartPDFPage(int rotation, double aWidth, double aHeight);
    QPdfWriter *PDF() const { return fPdf; }

    // Helpers for event handlers, in report units of the running body.
    int Units2PX(int u) const;
    int Units2PY(int u) const;
    int Px2Units(int px) const;
    int Py2Units(int py) const;
    int ActualX(int u) const;
    int ActualY(int u) const;
    void RPCMoveTo(int x, int y);
    void RPCLine(int x1, int y1, int x2, int y2, int pw);
    void WriteText(const QString &txt, int x, int y, const QString &just);
    void WriteTextAngle(const QString &txt, int x, int y, const QString &just, double angle);
    void PrintShade(int x1, int y1, int x2, int y2, int shade);
    void SetTheBrush(const QBrush &brush);
    QPainter *GetCanvas() const;
    QString GetLineBuf(TGetLineBufType &type) const;
    void GetXYPos(int &xPos, int &yPos, TGetLineBufType &type) const;
    int RpcTextHeight() const;
    int RpcPageHeight() const;
    int RpcPageWidth() const;
    int RpcBottomPage() const;

    // The run in progress (only inside event handlers), else nullptr.
    TPfReport *CurrentRun() const { return FPformat; }
    // Called by a PDF run at each page break.
    void NewPdfPageRequested() override;

protected:
    // The template input of a new run.
    std::unique_ptr<TBuffer> MakeInput();
    // Runs a report made by make; counting pass first when asked. Frees the
    // run also after an error.
    void RunReport(const TPfReport::FormatterFactory &make, int totalPages,
                   const std::function<void(TPfReport &)> &prepare = {});
    // A counting run (nothing drawn): the number of pages begun.
    int CountPages(const TPfReport::FormatterFactory &make);
    void ApplyZoom(QPainter &canvas) const;

    QIODevice *fStream = nullptr;
    TPfReport *FPformat = nullptr;
    QPdfWriter *fPdf = nullptr;
    QPoint fPenPos;

private:
    // What a run asks: the handlers above and the output's settings.
    double RunPageWidthHeightMult() const override { return PageWidthHeightMult; }
    void RunPrePrint(QPainter &canvas) override;
    void RunNewPage() override;
    void RunPostPrint(QPainter &canvas) override;
    bool RunVariable(TVariable &v, QByteArray &buf8, QString &text) override;
    void RunNewLine(int &yPos, int &indent1, int &indent2, TMargins &margins) override;
    void RunCustom(int id, const QRect &bounds, const QString &text, QPainter &canvas) override;
    QPoint RunGlobalAdjust() const override { return QPoint(GlobalXAdjust, GlobalYAdjust); }
    const TPrintRange &RunPrintRange() const override { return printRange; }

    // Draws the report as one picture, encodes it and saves the file.
    void WriteImageFile(const QString &fileName, int width, int height, const ImageEncoder &encode);
};
