/*
 * Declares the Qt PDF classes behind the program's PDF interfaces. TQtPdfPreview is itself the
 * QPdfView and owns its document as a Qt child, TQtPdfPages holds a document by value for page
 * sizes and rendering, and TPdfPlugin, found through Qt's plugin metadata, makes both.
 */
#pragma once

#include "base/ui/pdfview.h"

#include <QObject>
#include <QPdfDocument>
#include <QPdfView>

// The PDF module: Qt PDF behind the program's preview and page interfaces.
class TQtPdfPreview : public QPdfView, public TPdfPreview
{
    Q_OBJECT

public:
    explicit TQtPdfPreview(QWidget *parent);
    ~TQtPdfPreview() override;

    QWidget *widget() override { return this; }
    bool load(const QString &path) override;
    void close() override { document_->close(); }
    int pageCount() const override { return document_->pageCount(); }

private:
    // Created with the preview as its parent, so Qt deletes it along with the preview.
    QPdfDocument *document_;
};

class TQtPdfPages : public TPdfPages
{
public:
    // Not part of TPdfPages: true only when the file loads and has at least one page.
    bool load(const QString &path);
    int pageCount() const override { return document_.pageCount(); }
    QSizeF pagePointSize(int page) const override { return document_.pagePointSize(page); }
    QImage render(int page, const QSize &size) override { return document_.render(page, size); }

private:
    QPdfDocument document_;
};

class TPdfPlugin : public QObject, public TPdfModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TPdfModule_iid)
    Q_INTERFACES(TPdfModule)

public:
    TPdfPreview *createPreview(QWidget *parent) override;
    std::unique_ptr<TPdfPages> open(const QString &path) override;
};
