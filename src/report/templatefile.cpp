/*
 * Reads, checks and writes report templates, either plain or in a scrambled form. The scrambled
 * form is a zero byte, the body's length as 32-bit little-endian, then the body passed through
 * TScrambler with the template seed. Unscrambling validates the header, runs the same scrambler
 * call on the body and then checks every byte. ScrambleTemplate refuses the same bytes before it
 * writes, so any file it produces passes that check.
 */
#include "report/templatefile.h"

#include "base/errors.h"
#include "base/fileutil.h"
#include "base/progdir.h"
#include "base/scramble.h"
#include "report/rpttypes.h"

#include <QFile>
#include <QtEndian>

namespace {

const QString InvalidEnc = QStringLiteral("Invalid printer file (enc).");

bool AcceptableByte(unsigned char c)
{
    // Accepts byte values 9 through 127, so tab, line ends and all 7-bit codes above them pass.
    // Codes 0 to 8 and every byte with the high bit set are refused.
    return c >= 9 && c < 128;
}

} // namespace

QString ResolveTemplateName(const QString &programDir, const QString &name)
{
    // A colon, backslash or slash counts as a drive or folder, so "C:x.txt" or "sub/x.txt" is
    // returned unchanged. Only a bare name such as "x.txt" is joined to programDir.
    if (name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')))
        return name;
    return ProgramPath(programDir, name);
}

QByteArray ScrambleTemplateBytes(const QByteArray &plain)
{
    // Byte 0 stays zero as the marker and bytes 1 to 4 receive the length. For a 3-byte template
    // the header is 00 03 00 00 00, followed by 3 scrambled bytes.
    QByteArray out(5, '\0');
    qToLittleEndian<quint32>(quint32(plain.size()), out.data() + 1);
    QByteArray body = plain;
    TScrambler(TScrambler::SeedTemplates).apply(body.data(), size_t(body.size()));
    return out + body;
}

QByteArray UnscrambleTemplateBytes(const QByteArray &scrambled)
{
    if (scrambled.size() < 5 || scrambled.at(0) != '\0')
        throw EReportError(InvalidEnc);
    const quint32 len = qFromLittleEndian<quint32>(scrambled.constData() + 1);
    // The stored length must equal the remaining size exactly. Comparing as qint64 keeps a large
    // unsigned value from wrapping.
    if (qint64(len) != qint64(scrambled.size()) - 5)
        throw EReportError(InvalidEnc);
    QByteArray body = scrambled.mid(5);
    TScrambler(TScrambler::SeedTemplates).apply(body.data(), size_t(body.size()));
    // Bytes are checked after unscrambling. A byte outside 9..127 gets the same message as a bad
    // header.
    for (char c : std::as_const(body))
        if (!AcceptableByte(static_cast<unsigned char>(c)))
            throw EReportError(InvalidEnc);
    return body;
}

QByteArray ReadTemplateFile(const QString &name, bool scrambled)
{
    const QString &path = name;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    const QByteArray data = f.readAll();
    return scrambled ? UnscrambleTemplateBytes(data) : data;
}

bool ScrambleTemplate(const QString &inFile, const QString &outFile, QString *error)
{
    QFile in(inFile);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open file \"%1\". %2").arg(inFile, in.errorString());
        return false;
    }
    const QByteArray plain = in.readAll();
    // Checked before anything is written. The message gives the offending byte's value and its
    // zero-based offset.
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (!AcceptableByte(static_cast<unsigned char>(plain.at(i)))) {
            if (error)
                *error = QStringLiteral("%1: byte %2 at offset %3 cannot be stored in a scrambled template")
                             .arg(inFile).arg(static_cast<unsigned char>(plain.at(i))).arg(i);
            return false;
        }
    }
    return SaveFileAtomically(outFile, ScrambleTemplateBytes(plain), error);
}
