/*
 * Adds document information (title, author, creator, producer, creation time) to a finished PDF
 * without rewriting it. The last trailer and startxref are located to take the object count, root
 * reference and previous xref offset. A new info object is appended, followed by a one-entry xref
 * section and a trailer whose /Prev chains to the old xref. Any part that cannot be found leaves
 * the bytes unchanged.
 */
#include "report/pdfmeta.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// A PDF text string in UTF-16BE, so no character needs escaping.
QByteArray PdfText(const QString &text)
{
    // FEFF marks UTF-16BE, and each code unit follows as four hex digits: "A" becomes <FEFF0041>.
    QByteArray out("<FEFF");
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

} // namespace

QByteArray SetPdfDocumentInfo(const QByteArray &pdf, const QString &title, const QString &author,
                              const QString &creator, const QString &producer)
{
    const qsizetype sx = pdf.lastIndexOf("startxref");
    const qsizetype tr = pdf.lastIndexOf("trailer");
    // The trailer must come before the last startxref.
    if (sx < 0 || tr < 0 || tr > sx)
        return pdf;
    const QString tail = QString::fromLatin1(pdf.mid(tr, sx - tr));
    // Compiled once: every PDF written passes here.
    static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+)\\s+R"));
    static const QRegularExpression prevRe(QStringLiteral("startxref\\s+(\\d+)"));
    const auto size = sizeRe.match(tail);
    const auto root = rootRe.match(tail);
    // The previous xref offset is the number after the last startxref.
    const auto prev = prevRe.match(QString::fromLatin1(pdf.mid(sx, 40)));
    if (!size.hasMatch() || !root.hasMatch() || !prev.hasMatch())
        return pdf;
    // The new object takes the first free number, the old /Size: with /Size 12 it is object 12,
    // and the new trailer says /Size 13.
    const int obj = size.captured(1).toInt();
    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    // objPos is the byte offset the xref entry must record.
    const qsizetype objPos = out.size();
    const QByteArray date = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    out += QByteArray::number(obj) + " 0 obj\n<<\n/Title " + PdfText(title) + "\n/Author " + PdfText(author)
           + "\n/Creator " + PdfText(creator) + "\n/Producer " + PdfText(producer)
           + "\n/CreationDate (D:" + date + "Z)\n>>\nendobj\n";
    const qsizetype xrefPos = out.size();
    // One xref subsection for the single new object: a 10-digit offset, generation 00000 and n for
    // in use.
    out += "xref\n" + QByteArray::number(obj) + " 1\n" + QByteArray::number(objPos).rightJustified(10, '0')
           + " 00000 n \ntrailer\n<<\n/Size " + QByteArray::number(obj + 1) + "\n/Root " + root.captured(1).toLatin1()
           + " R\n/Info " + QByteArray::number(obj) + " 0 R\n/Prev " + prev.captured(1).toLatin1()
           + "\n>>\nstartxref\n" + QByteArray::number(xrefPos) + "\n%%EOF\n";
    return out;
}
