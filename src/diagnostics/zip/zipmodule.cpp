/*
 * Builds a whole ZIP archive in memory with libzip. An in-memory buffer source becomes the
 * archive's target, each entry's file is added under its flat UTF-8 name, and after the archive is
 * closed the buffer's bytes are copied into a QByteArray. Any failure returns an empty array with
 * error set.
 */
#include "diagnostics/zip/zipmodule.h"

#include <QFile>
#include <QScopeGuard>

#include <zip.h>

namespace {
QString zipError(zip_error_t *e)
{
    return QString::fromLocal8Bit(zip_error_strerror(e));
}
}  // namespace

QByteArray TLibZipPlugin::zip(const QList<TEntry> &entries, QString &error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    const auto freeError = qScopeGuard([&ze] { zip_error_fini(&ze); });
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!buffer) {
        error = zipError(&ze);
        return {};
    }
    // The buffer outlives the archive: its bytes are read after closing.
    zip_source_keep(buffer);
    // Releases the extra reference from zip_source_keep on every return.
    const auto freeBuffer = qScopeGuard([buffer] { zip_source_free(buffer); });
    zip_t *za = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    if (!za) {
        error = zipError(&ze);
        return {};
    }
    for (const TEntry &entry : entries) {
        zip_source_t *src = zip_source_file(za, QFile::encodeName(entry.path).constData(), 0, -1);
        // When zip_file_add fails the source still belongs to this code and is freed here;
        // zip_discard drops the unfinished archive without writing it.
        if (!src || zip_file_add(za, entry.name.constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            error = QString::fromLocal8Bit(zip_strerror(za)) + QStringLiteral(": ") + entry.path;
            if (src)
                zip_source_free(src);
            zip_discard(za);
            return {};
        }
    }
    // zip_close writes the finished archive into the buffer, which is then read back below.
    if (zip_close(za) < 0) {
        error = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        return {};
    }

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer, &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer) < 0) {
        error = zipError(zip_source_error(buffer));
        return {};
    }
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(buffer, data.data(), st.size);
    zip_source_close(buffer);
    if (got != zip_int64_t(st.size)) {
        error = zipError(zip_source_error(buffer));
        return {};
    }
    return data;
}
