#include "diagnostics/infoarchive.h"

#include "base/fileutil.h"
#include "base/modules.h"
#include "diagnostics/ziparchive.h"
#include "report/pdfmeta.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QSet>
#include <QTextDocument>


bool WriteDocumentPdf(const QTextDocument &doc, const QString &fileName, const QString &title, QString &error)
{
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buf);
        writer.setResolution(96);
        writer.setTitle(title);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // print() lays out a copy; the shown document keeps its own width.
        doc.print(&writer);
    }
    buf.close();
    if (data.isEmpty()) {
        error = QStringLiteral("Error creating the file ") + fileName;
        return false;
    }
    const QString producer = QCoreApplication::applicationName();
    data = SetPdfDocumentInfo(data, title, producer, producer, producer);
    return SaveFileAtomically(fileName, data, &error);
}

namespace {
// "setup.log" twice becomes "setup.log" and "setup2.log".
QString uniqueEntryName(const QString &name, QSet<QString> &used)
{
    QString candidate = name;
    const QFileInfo fi(name);
    const QString base = fi.completeBaseName();
    const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    for (int n = 2; used.contains(candidate.toLower()); ++n)
        candidate = base + QString::number(n) + ext;
    used.insert(candidate.toLower());
    return candidate;
}
}  // namespace

bool ZipFilesFlat(const QStringList &files, const QString &zipName, QString &error, const QString &modulesFolder)
{
    auto *module = LoadModuleAs<TZipModule>(modulesFolder, QString::fromLatin1(ZipModuleName),
                                            QString::fromLatin1(ZipModuleDescription), error);
    if (!module)
        return false;
    QSet<QString> used;
    QList<TZipModule::TEntry> entries;
    for (const QString &file : files)
        entries.append({file, uniqueEntryName(QFileInfo(file).fileName(), used).toUtf8()});
    const QByteArray data = module->zip(entries, error);
    if (data.isEmpty())
        return false;
    return SaveFileAtomically(zipName, data, &error);
}

QString ZipErrorMessage(const QString &description)
{
    return QStringLiteral("Error creating zip file.\n\n") + description;
}
