/*
 * Encodes a QImage as a GIF into a byte array through giflib. The image is first reduced to an
 * 8-bit indexed copy, and its colour table is padded to a power-of-two palette. The encoder's
 * output function appends each block of bytes to out. One screen descriptor and one full-size
 * image descriptor are written, then every scanline from top to bottom. The encoder's error code
 * is turned into the text returned through error.
 */
#include "report/gifwriter.h"

#include <gif_lib.h>

#include <vector>

namespace {

// Output callback for EGifOpen: UserData is the QByteArray passed there. Returning len reports
// every byte as written.
int WriteToArray(GifFileType *gif, const GifByteType *data, int len)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), len);
    return len;
}

} // namespace

bool EncodeGif(const QImage &image, QByteArray &out, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("There is no picture to write.");
        return false;
    }
    // Reports are mostly black on white with a few greys: an exact palette
    // when it fits, dithering only when it does not.
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QVector<QRgb> table = indexed.colorTable();
    // bits is the smallest power of two, at least 1, that holds the colour table. A 5-entry table
    // gives bits 3 and 8 colours, and entries 5 to 7 stay black; a 1- or 2-entry table gives bits
    // 1.
    int bits = 1;
    while ((1 << bits) < table.size())
        ++bits;
    const int colours = 1 << bits;
    std::vector<GifColorType> palette(size_t(colours), GifColorType{0, 0, 0});
    for (int k = 0; k < table.size(); ++k)
        palette[size_t(k)] = GifColorType{GifByteType(qRed(table[k])), GifByteType(qGreen(table[k])), GifByteType(qBlue(table[k]))};

    int err = 0;
    // Cleared first because WriteToArray only appends.
    out.clear();
    GifFileType *gif = EGifOpen(&out, WriteToArray, &err);
    if (!gif) {
        if (error)
            *error = QString::fromLatin1(GifErrorString(err));
        return false;
    }
    ColorMapObject *map = GifMakeMapObject(colours, palette.data());
    // The image uses the screen's global map (nullptr, not interlaced). Each step runs only while
    // the one before succeeded.
    bool ok = map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), bits, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y) {
        // Indexed8 holds one byte per pixel, so width bytes of each scanline are exactly the row's
        // palette indices.
        ok = EGifPutLine(gif, const_cast<GifPixelType *>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    }
    // Read before EGifCloseFile, which takes gif.
    const int lastError = gif->Error;
    if (map)
        GifFreeMapObject(map);
    if (EGifCloseFile(gif, &err) != GIF_OK)
        ok = false;
    if (!ok && error)
        *error = QString::fromLatin1(GifErrorString(lastError ? lastError : err));
    return ok;
}
