/*
 * Keeps the personal entries that report headers print, and reads and writes them as fixed-size
 * .PRF files. Each entry is stored as a length byte followed by up to 80 Latin-1 characters, in
 * 81-byte slots. readRecent and writeRecent remember the last file used. isDefault tells whether
 * the default KVOMV.PRF is in effect, so Save can refuse to overwrite it unless the name holds a
 * backquote.
 */
#include "report/personalization.h"

#include "base/fileutil.h"
#include "base/messages.h"
#include "base/progdir.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString ReadError = QStringLiteral("Error reading personal info data (for reports).");
}

void TPersonalization::Clear()
{
    for (QString &e : entries)
        e.clear();
}

QByteArray TPersonalization::ToBytes() const
{
    // 11 slots of 81 bytes make 891; the gap after a short entry stays zero.
    QByteArray out(FileSize, '\0');
    for (int k = 0; k < EntryCount; ++k) {
        // Characters outside Latin-1 do not survive toLatin1, and text past 80 characters is cut.
        const QByteArray text = entries[size_t(k)].toLatin1().left(EntryLength);
        out[k * 81] = char(text.size());
        std::copy(text.begin(), text.end(), out.begin() + k * 81 + 1);
    }
    return out;
}

bool TPersonalization::IsDefaultName(const QString &fileName)
{
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes become slashes so Windows-style paths give their file name on any platform. The
    // comparison ignores case.
    return QFileInfo(name).fileName().toUpper() == QLatin1String("KVOMV.PRF");
}

QString TPersonalization::DefaultFile(const QString &programDir)
{
    return ProgramPath(programDir, QStringLiteral("KVOMV.PRF"));
}

bool TPersonalization::ReadFile(const QString &fileName, TUserMessages &messages)
{
    QFile f(fileName);
    QByteArray data;
    // Only the two known sizes are read, and the same check after reading catches a short read.
    if (f.open(QIODevice::ReadOnly) && (f.size() == FileSize || f.size() == OldFileSize))
        data = f.readAll();
    if (data.size() != FileSize && data.size() != OldFileSize) {
        messages.show(TUserMessages::Kind::Error, ReadError);
        return false;
    }
    // An old 810-byte file fills 10 entries, so EMail keeps its previous value.
    const int count = int(data.size() / 81);
    for (int k = 0; k < count; ++k) {
        // The length byte is capped at 80, so a damaged byte cannot pull in the next slot.
        const int len = qMin(int(static_cast<unsigned char>(data.at(k * 81))), EntryLength);
        entries[size_t(k)] = QString::fromLatin1(data.mid(k * 81 + 1, len));
    }
    return true;
}

void TPersonalization::LoadAtStart(TUserMessages &messages)
{
    isDefault = true;
    const QString name = readRecent ? readRecent() : QString();
    // Without a remembered file the entries start empty.
    if (name.isEmpty()) {
        Clear();
        return;
    }
    if (ReadFile(name, messages)) {
        // Reading the default file still leaves the entries empty.
        isDefault = IsDefaultName(name);
        if (isDefault)
            Clear();
    }
}

bool TPersonalization::Load(const QString &fileName, TUserMessages &messages)
{
    if (!ReadFile(fileName, messages))
        return false;
    isDefault = IsDefaultName(fileName);
    if (writeRecent)
        writeRecent(fileName);
    return true;
}

bool TPersonalization::Save(const QString &chosenName, TUserMessages &messages)
{
    // The name is cut to 79 characters before the backquote is removed.
    QString name = chosenName.left(79);
    const qsizetype quote = name.indexOf(QLatin1Char('`'));
    const bool forced = quote >= 0;
    if (forced)
        name.remove(quote, 1);
    isDefault = IsDefaultName(name);
    bool written = false;
    if (!isDefault || forced) {
        // The whole file is replaced so a longer old file cannot leave it unreadable.
        QString error;
        if (SaveFileAtomically(name, ToBytes(), &error)) {
            written = true;
            if (writeRecent)
                writeRecent(name);
            BackupCopy(name, QStringLiteral("MV"));
        } else {
            messages.show(TUserMessages::Kind::Warning, error);
        }
    } else {
        messages.show(TUserMessages::Kind::Information, QStringLiteral("KVOMV.PRF is a read-only file"));
    }
    // After an ordinary save the default is no longer marked as in effect, whether or not writing
    // succeeded.
    if (!forced)
        isDefault = false;
    return written;
}
