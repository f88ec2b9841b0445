/*
 * Reads CSV from a QIODevice in 64 KiB blocks. Fill refills the buffer once it is used up, and
 * Peek and Get return single bytes while counting the bytes consumed and the line feeds seen.
 * Split cuts one row into raw byte fields, honouring quotes, and Decode turns a row into text as
 * UTF-8 or Latin-1. ReadHeader must run first, because it skips a byte order mark and fixes the
 * delimiter used by every later Split. ReadRow then returns rows and skips blank ones, and
 * CsvField is the writing counterpart.
 */
#include "cli/csvrows.h"

TCsvReader::TCsvReader(QIODevice &in)
    : in_(in)
{
}

// Reads only once the buffer is used up. A read error records error_ but otherwise ends the input
// just as a zero-byte read does.
bool TCsvReader::Fill()
{
    if (pos_ < buf_.size())
        return true;
    buf_.resize(64 * 1024);
    const qint64 n = in_.read(buf_.data(), buf_.size());
    if (n < 0)
        error_ = QStringLiteral("cannot read the input: ") + in_.errorString();
    buf_.resize(n > 0 ? qsizetype(n) : 0);
    pos_ = 0;
    return n > 0;
}

// The cast maps bytes 0x80 to 0xFF onto 128 to 255, which leaves -1 free to mean end of input.
int TCsvReader::Peek()
{
    if (pos_ >= buf_.size() && !Fill())
        return -1;
    return static_cast<unsigned char>(buf_[pos_]);
}

// Only LF advances line_, so a file that ends its lines with a lone CR reports every row on the
// same line.
int TCsvReader::Get()
{
    const int c = Peek();
    if (c >= 0) {
        ++pos_;
        ++consumed_;
        if (c == '\n')
            ++line_;
    }
    return c;
}

// A row that is already at the end of the input returns false. The same holds when a read error
// ends a row, because the end-of-input branch returns error_.isEmpty().
bool TCsvReader::Split(QList<QByteArray> &fields)
{
    fields.clear();
    unterminated_ = false;
    rowLine_ = line_;
    if (Peek() < 0)
        return false;
    QByteArray field;
    qsizetype size = 0;
    bool quoted = false;      // inside a quoted part
    bool start = true;        // nothing of this field read yet
    for (;;) {
        const int c = Get();
        // The count is taken before c is checked, so the call that finds the end of input also
        // counts toward MaxRowBytes.
        if (++size > MaxRowBytes) {
            error_ = QStringLiteral("line %1: a row longer than %2 bytes (a quote not closed?)")
                         .arg(rowLine_).arg(MaxRowBytes);
            return false;
        }
        if (c < 0) {
            unterminated_ = quoted;
            fields.append(field);
            return error_.isEmpty();
        }
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside quotes gives one quote, so "a""b" reads as a"b.
                if (Peek() == '"') {
                    Get();
                    field.append('"');
                } else {
                    quoted = false;
                }
            } else {
                field.append(char(c));
            }
            continue;
        }
        // A quote opens quoting only at the start of a field. In ab"c the quote is kept as plain
        // text.
        if (c == '"' && start) {
            quoted = true;
            start = false;
        } else if (c == delimiter_) {
            fields.append(field);
            field.clear();
            start = true;
        } else if (c == '\r' || c == '\n') {
            // CRLF is consumed as one line end, so it does not leave an empty row behind.
            if (c == '\r' && Peek() == '\n')
                Get();
            fields.append(field);
            return true;
        } else {
            // Text after a closing quote is kept, as spreadsheets keep it.
            field.append(char(c));
            start = false;
        }
    }
}

QStringList TCsvReader::Decode(const QList<QByteArray> &fields)
{
    // The decision is made once per row: if any field is not valid UTF-8, every field in the row
    // is read as Latin-1.
    bool utf8 = true;
    for (const QByteArray &f : fields)
        utf8 = utf8 && f.isValidUtf8();
    QStringList out;
    out.reserve(fields.size());
    for (const QByteArray &f : fields)
        out.append(utf8 ? QString::fromUtf8(f) : QString::fromLatin1(f));
    return out;
}

bool TCsvReader::ReadHeader(QStringList &names)
{
    // The header line's own bytes decide the delimiter: the one of the two
    // it uses more often outside quotes.
    if (Peek() == 0xEF) {   // a byte order mark
        static const char bom[] = "\xEF\xBB\xBF";
        if (Fill() && buf_.mid(pos_, 3) == QByteArray(bom))
            pos_ += 3, consumed_ += 3;
    }
    if (!Fill()) {
        if (error_.isEmpty())
            error_ = QStringLiteral("the input is empty; the first line must name the columns");
        return false;
    }
    int commas = 0, semicolons = 0;
    bool quoted = false;
    // Only the bytes already in the buffer are scanned, and a line end inside quotes does not stop
    // the scan. For a;b,c;d there are 2 semicolons and 1 comma, giving ';'. A tie gives ','.
    for (qsizetype i = pos_; i < buf_.size() && (quoted || (buf_[i] != '\n' && buf_[i] != '\r')); ++i) {
        const char c = buf_[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    delimiter_ = semicolons > commas ? ';' : ',';
    QList<QByteArray> fields;
    if (!Split(fields))
        return false;
    names = Decode(fields);
    return true;
}

bool TCsvReader::ReadRow(QStringList &fields)
{
    QList<QByteArray> raw;
    for (;;) {
        if (!Split(raw))
            return false;
        // A blank line is no row (spreadsheets leave one at the end).
        if (raw.size() == 1 && raw.first().isEmpty() && !unterminated_)
            continue;
        fields = Decode(raw);
        return true;
    }
}

// Quoted text has its quotes doubled, so a"b is written as "a""b". Text that needs no quoting is
// returned as its UTF-8 bytes unchanged.
QByteArray CsvField(const QString &text, char delimiter)
{
    QByteArray b = text.toUtf8();
    const bool quote = b.contains(delimiter) || b.contains('"') || b.contains('\n') || b.contains('\r')
                       || (!b.isEmpty() && (b.front() == ' ' || b.back() == ' '));
    if (!quote)
        return b;
    b.replace("\"", "\"\"");
    return '"' + b + '"';
}
