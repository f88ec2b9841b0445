#include "diagnostics/infoarchive.h"

#include "base/fileutil.h"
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

#include <zip.h>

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
QString zipError(zip_error_t *e)
{
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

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

bool ZipFilesFlat(const QStringList &files, const QString &zipName, QString &error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    const auto freeError = qScopeGuard([&ze] { zip_error_fini(&ze); });
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!buffer) {
        error = zipError(&ze);
        return false;
    }
    // The buffer outlives the archive: its bytes are read after closing.
    zip_source_keep(buffer);
    const auto freeBuffer = qScopeGuard([buffer] { zip_source_free(buffer); });
    zip_t *za = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    if (!za) {
        error = zipError(&ze);
        return false;
    }
    QSet<QString> used;
    for (const QString &file : files) {
        zip_source_t *src = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
        const QByteArray entry = uniqueEntryName(QFileInfo(file).fileName(), used).toUtf8();
        if (!src || zip_file_add(za, entry.constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            error = QString::fromLocal8Bit(zip_strerror(za)) + QStringLiteral(": ") + file;
            if (src)
                zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    if (zip_close(za) < 0) {
        error = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        return false;
    }

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer, &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer) < 0) {
        error = zipError(zip_source_error(buffer));
        return false;
    }
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(buffer, data.data(), st.size);
    zip_source_close(buffer);
    if (got != zip_int64_t(st.size)) {
        error = zipError(zip_source_error(buffer));
        return false;
    }
    return SaveFileAtomically(zipName, data, &error);
}

QString ZipErrorMessage(const QString &description)
{
    return QStringLiteral("Error creating zip file.\n\n") + description;
}
