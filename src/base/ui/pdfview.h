#pragma once

#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <memory>

class QWidget;

// Reading PDF files, made by the PDF module (the program itself does not
// link the PDF library).

// A PDF preview widget: every page, fitted to its width. Deleting widget()
// deletes it.
class TPdfPreview
{
public:
    virtual ~TPdfPreview() = default;
    virtual QWidget *widget() = 0;
    // False when the file cannot be read; the preview is then empty.
    virtual bool load(const QString &path) = 0;
    virtual void close() = 0;
    virtual int pageCount() const = 0;
};

// An open PDF file's pages, for printing.
class TPdfPages
{
public:
    virtual ~TPdfPages() = default;
    virtual int pageCount() const = 0;
    virtual QSizeF pagePointSize(int page) const = 0;
    // The page drawn at size pixels (transparent where the page is not drawn).
    virtual QImage render(int page, const QSize &size) = 0;
};

class TPdfModule
{
public:
    virtual ~TPdfModule() = default;
    virtual TPdfPreview *createPreview(QWidget *parent) = 0;
    // None when path is not a readable PDF file.
    virtual std::unique_ptr<TPdfPages> open(const QString &path) = 0;
};

#define TPdfModule_iid "example.kvo.Movara.PdfModule/1.0"
Q_DECLARE_INTERFACE(TPdfModule, TPdfModule_iid)

inline constexpr char PdfModuleName[] = "movara_pdfview";
inline constexpr char PdfModuleDescription[] = "PDF viewer module";
