/*
 * Puts Qt PDF behind the program's preview and page interfaces: the preview shows its own document
 * in several pages fitted to the width, and open hands back pages only when the file loads with at
 * least one page.
 */
#include "modules/pdfviewmodule.h"

TQtPdfPreview::TQtPdfPreview(QWidget *parent) : QPdfView(parent), document_(new QPdfDocument(this))
{
    setDocument(document_);
    setPageMode(QPdfView::PageMode::MultiPage);
    setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

TQtPdfPreview::~TQtPdfPreview()
{
    // Detaches the document before closing it.
    setDocument(nullptr);
    document_->close();
}

bool TQtPdfPreview::load(const QString &path)
{
    document_->close();
    return document_->load(path) == QPdfDocument::Error::None;
}

bool TQtPdfPages::load(const QString &path)
{
    return document_.load(path) == QPdfDocument::Error::None && document_.pageCount() > 0;
}

TPdfPreview *TPdfPlugin::createPreview(QWidget *parent)
{
    return new TQtPdfPreview(parent);
}

std::unique_ptr<TPdfPages> TPdfPlugin::open(const QString &path)
{
    auto pages = std::make_unique<TQtPdfPages>();
    if (!pages->load(path))
        return nullptr;
    return pages;
}
