/*
 * Reads fixed-size records through a 1-based byte buffer. CityFile descrambles each refill. The
 * file also keeps a list of heap copies of records that can be searched by halving, a file stream
 * whose errors name the file, and a helper that patches bytes at an offset by rewriting the whole
 * file. In the reader, the constructor opens the file and counts its records. GetData drains the
 * buffer and calls the virtual BufferInput whenever a request runs past what is buffered, so an
 * override sees every byte once, in file order.
 */
#include "base/recfile.h"

#include "base/fileutil.h"

#include "base/errors.h"
#include "base/messages.h"
#include "base/progdir.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------- TgcFile

QString TgcFile::ResolveName(const QString &folder, const QString &name)
{
    // A drive colon or any separator marks a path, which is resolved with no base folder and its
    // parts matched case-insensitively; a bare name goes to ProgramPath in folder.
    if (name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char('/')))
        return FindPathCaseInsensitive(QString(), name);
    return ProgramPath(folder, name);
}

TgcFile::TgcFile(const QString &name, quint16 recSize, quint8 fileMode)
    : TgcFile(name, recSize, 1024, fileMode)
{
}

TgcFile::TgcFile(const QString &name, quint16 recSize, quint16 bufSize, quint8 fileMode)
    : fRecSize(recSize), fBufSize(bufSize)
{
    Q_UNUSED(fileMode);
    // fileMode plays no part: the file is always opened read-only, and a failed open throws with
    // the system message and the resolved path.
    fVar.setFileName(FindPathCaseInsensitive(QString(), name));
    if (!fVar.open(QIODevice::ReadOnly))
        throw EInOutError(fVar.errorString() + QStringLiteral(": ") + fVar.fileName());
    fOpenOk = true;
    // At least one byte is allocated, so fBuf.data() points at storage even for a bufSize of 0.
    fBuf.assign(size_t(std::max<qint32>(fBufSize, 1)), 0);
    // fBufPos 1 against fBufAmt 0 makes the first GetData refill before it copies anything.
    fBufPos = 1;
    fBufAmt = 0;
    const qint64 size = fVar.size();
    // Sizes beyond 2^31-1 are clamped to fit qint32.
    fBytes = qint32(std::min<qint64>(size, 0x7FFFFFFF));
    fEof = fVar.atEnd();
    // A 5,000-byte file with recSize 100 gives 50 records, and a recSize of 0 gives 0 instead of a
    // division by zero.
    fRecAmt = fRecSize ? fBytes / fRecSize : 0;
}

TgcFile::~TgcFile()
{
    if (fOpenOk)
        fVar.close();
}

void TgcFile::GetData(void *buf, quint16 numOfRecs)
{
    auto *dest = static_cast<unsigned char *>(buf);
    // The byte count is 16-bit: one call moves at most 65,535 bytes.
    auto n = static_cast<quint16>(fRecSize * numOfRecs);
    // d is the 1-based index of the next byte to fill in dest, matching the 1-based fBufPos.
    qint32 d = 1;
    do {
        // The request runs past the buffered bytes, so the tail goes first. With fBufAmt 1024,
        // fBufPos 1020 and n 10, bytes 1020..1024 (k = 5) are copied, n drops to 5 and d moves to
        // 6, then the refill supplies the other 5.
        if (fBufPos + n > fBufAmt) {
            if (fBufAmt >= fBufPos) {
                const qint32 k = fBufAmt - fBufPos + 1;
                std::memcpy(dest + d - 1, fBuf.data() + fBufPos - 1, size_t(k));
                n = static_cast<quint16>(n - k);
                d += k;
            }
            // The refill overwrites the whole buffer, which is why the tail must be copied out
            // before it.
            BufferInput();
            fBufPos = 1;
        }
        // At most fBufSize bytes move per pass. A larger request loops, refilling each time, until
        // n reaches zero or the file ends.
        const qint32 m = std::min<qint32>(n, fBufSize);
        std::memcpy(dest + d - 1, fBuf.data() + fBufPos - 1, size_t(m));
        d += m;
        fBufPos += m;
        n = static_cast<quint16>(n - m);
    } while (n != 0 && !fEof);
}

void TgcFile::BufferInput()
{
    if (!fEof) {
        // A read error (-1) counts as zero bytes, which also marks the end of the file.
        const qint64 got = fVar.read(reinterpret_cast<char *>(fBuf.data()), fBufSize);
        fBufAmt = qint32(std::max<qint64>(got, 0));
    } else {
        fBufAmt = 0;
    }
    // fEof means the last refill gave nothing; a refill that reaches the end but still returns
    // data leaves it false.
    fEof = fBufAmt == 0;
}

// --------------------------------------------------------------- CityFile

CityFile::CityFile(const QString &name, quint16 recSize, quint8 fileMode)
    : TgcFile(name, recSize, fileMode)
{
}

CityFile::CityFile(const QString &name, quint16 recSize, quint16 bufSize, quint8 fileMode)
    : TgcFile(name, recSize, bufSize, fileMode)
{
}

void CityFile::BufferInput()
{
    TgcFile::BufferInput();
    // Only the fBufAmt bytes just read are descrambled, so the keystream advances by exactly the
    // file's bytes and stays aligned across refills of any size.
    fScrambler.apply(fBuf.data(), size_t(fBufAmt));
}

// --------------------------------------------------------------- TRecList

void TRecList::checkIndex(int i, bool allowEnd) const
{
    // Valid indexes are 0..Count()-1. allowEnd also admits Count(), the append position for
    // InsertRec.
    if (i < 0 || i > Count() || (i == Count() && !allowEnd))
        throw EMovaraError(QStringLiteral("List index out of bounds (%1)").arg(i));
}

std::unique_ptr<unsigned char[]> TRecList::copyOf(const void *rec) const
{
    // Even a recSize of 0 gets a one-byte block, so the slot is not empty; a negative recSize
    // copies nothing.
    auto block = std::make_unique<unsigned char[]>(size_t(std::max(recSize, 1)));
    std::memcpy(block.get(), rec, size_t(std::max(recSize, 0)));
    return block;
}

void *TRecList::Items(int i) const
{
    checkIndex(i);
    // The answer is nullptr for a slot emptied by FreeMemRec or FreeAllMemRecs, and the list keeps
    // ownership of the block.
    return fItems[size_t(i)].get();
}

int TRecList::AddRec(const void *rec)
{
    // The list stores its own copy, so the caller keeps rec; the answer is the new slot's index.
    fItems.push_back(copyOf(rec));
    return Count() - 1;
}

void TRecList::InsertRec(const void *rec, int i)
{
    checkIndex(i, true);
    fItems.insert(fItems.begin() + i, copyOf(rec));
}

void TRecList::PutRec(const void *rec, int i)
{
    checkIndex(i);
    auto &slot = fItems[size_t(i)];
    // An emptied slot gets a new block. A filled slot is overwritten with memmove, which copes
    // with rec pointing into that same block.
    if (!slot)
        slot = copyOf(rec);
    else
        std::memmove(slot.get(), rec, size_t(std::max(recSize, 0)));
}

std::unique_ptr<unsigned char[]> TRecList::GetMemRec(const void *rec) const
{
    return copyOf(rec);
}

void TRecList::FreeMemRec(int i)
{
    checkIndex(i);
    // Frees the block but keeps the slot, so Count() and later indexes stay as they were.
    fItems[size_t(i)].reset();
}

void TRecList::FreeAllMemRecs()
{
    for (auto &item : fItems)
        item.reset();
}

void TRecList::ClearRecs()
{
    // Unlike FreeAllMemRecs, this drops the slots too and leaves Count() at 0.
    fItems.clear();
}

void TRecList::DeleteRec(int i)
{
    checkIndex(i);
    // Later slots shift down by one index.
    fItems.erase(fItems.begin() + i);
}

int TRecList::FindRec(const void *value, const TListFindCompare &compFunc, bool closestMatch) const
{
    // On an empty list max is -1, the loop never runs and mid stays -1, so the answer is -1 even
    // with closestMatch.
    return FindRecSeg(0, Count() - 1, value, compFunc, closestMatch);
}

int TRecList::FindRecSeg(int min, int max, const void *value, const TListFindCompare &compFunc,
                         bool closestMatch) const
{
    int mid = -1;
    while (min <= max) {
        // compFunc receives Items(mid), which may be nullptr for an emptied slot. Searching 35 in
        // keys 10, 20, 30, 40, 50 probes index 2 (30, go up), then 3 (40, go down), and the range
        // closes, so closestMatch answers 3.
        mid = (min + max) / 2;
        const int c = compFunc(value, Items(mid));
        if (c < 0)
            max = mid - 1;
        else if (c > 0)
            min = mid + 1;
        else
            return mid;
    }
    return closestMatch ? mid : -1;
}

// ---------------------------------------------------------- TMyFileStream

namespace {
const QString kReadOnlyOrFull = QStringLiteral(".  The drive is read-only (such as a CD-ROM) or it is full.");
}

TMyFileStream::TMyFileStream(const QString &fileName, quint16 mode) : fFile(fileName), FFileName(fileName)
{
    // fmCreate is 0xFF00, so all eight high bits must be set; the file is then created or emptied
    // and opened read-write.
    if ((mode & fmCreate) == fmCreate) {
        if (!fFile.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFCreateError(QStringLiteral("Error creating file: ") + fileName + kReadOnlyOrFull);
        return;
    }
    // Opening never creates or truncates: ExistingOnly, and ReadWrite for
    // writing since WriteOnly alone would empty the file.
    const quint16 access = mode & 0x0003;
    // Only the low two bits select access, and sharing flags are dropped here. For fmOpenWrite |
    // fmShareDenyNone (0x0041) the access is 1, so the open mode is ReadWrite | ExistingOnly.
    const bool writing = access == fmOpenWrite || access == fmOpenReadWrite;
    const QIODevice::OpenMode how = (writing ? QIODevice::ReadWrite : QIODevice::ReadOnly)
        | QIODevice::ExistingOnly;
    if (!fFile.open(how)) {
        // Only write modes add the read-only-or-full hint to the message.
        throw EFOpenError(QStringLiteral("Error opening file: ") + fileName
                          + (writing ? kReadOnlyOrFull : QString()));
    }
}

qint64 TMyFileStream::Read(void *buffer, qint64 count)
{
    const qint64 got = fFile.read(static_cast<char *>(buffer), count);
    // A failed call (-1) is answered as 0 bytes moved; Write below does the same.
    return std::max<qint64>(got, 0);
}

qint64 TMyFileStream::Write(const void *buffer, qint64 count)
{
    const qint64 put = fFile.write(static_cast<const char *>(buffer), count);
    return std::max<qint64>(put, 0);
}

void TMyFileStream::ReadBuffer(void *buffer, qint64 count)
{
    // A zero count never touches the file, and a short read, including one at end of file, raises
    // EReadError.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Error reading from the file: ") + FFileName);
}

void TMyFileStream::WriteBuffer(const void *buffer, qint64 count)
{
    // Unbuffered data must reach the disk here, or a full disk would go
    // unnoticed until the stream closes.
    if (count != 0 && (Write(buffer, count) != count || !fFile.flush()))
        throw EWriteError(QStringLiteral("Error writing to the file: ") + FFileName);
}

qint64 TMyFileStream::Seek(qint64 offset, Origin origin)
{
    // The target is made absolute from origin: offset -4 from soEnd on a 100-byte file gives 96. A
    // negative or refused target answers the current position instead.
    qint64 target = offset;
    if (origin == soCurrent)
        target += fFile.pos();
    else if (origin == soEnd)
        target += fFile.size();
    if (target < 0 || !fFile.seek(target))
        return fFile.pos();
    return target;
}

void TMyFileStream::SetSize(qint64 size)
{
    if (!fFile.resize(size))
        throw EWriteError(QStringLiteral("Error writing to the file: ") + FFileName);
}

// ------------------------------------------------------------ WriteAtOffset

bool WriteAtOffset(const QString &fileName, const void *buffer, quint16 count, qint64 offset,
                   TUserMessages &messages)
{
    // The files written this way are small: patching a copy and replacing the
    // file keeps the previous one whole through a crash or a full disk.
    QByteArray bytes;
    // A missing file starts from no bytes and is created by the save. The flag also picks the
    // failure message later.
    const bool existed = QFile::exists(fileName);
    if (existed) {
        QFile in(fileName);
        if (!in.open(QIODevice::ReadOnly)) {
            ShowWarning(messages, QStringLiteral("Error opening file: ") + fileName);
            return false;
        }
        bytes = in.readAll();
        // readAll signals failure only through error(), so that is checked after reading.
        if (in.error() != QFileDevice::NoError) {
            ShowWarning(messages, QStringLiteral("Error reading data from file: ") + fileName);
            return false;
        }
    }
    if (offset < 0) {
        ShowWarning(messages, QStringLiteral("Error writing data to file: ") + fileName);
        return false;
    }
    // Gaps are filled with zeros: writing 4 bytes at offset 10 of a 6-byte file pads bytes 6..9
    // and grows the file to 14 bytes.
    if (bytes.size() < offset + count)
        bytes.append(QByteArray(offset + count - bytes.size(), '\0'));
    std::memcpy(bytes.data() + offset, buffer, count);
    if (!SaveFileAtomically(fileName, bytes)) {
        ShowWarning(messages, (existed ? QStringLiteral("Error writing data to file: ") : QStringLiteral("Error creating file: "))
                    + fileName);
        return false;
    }
    return true;
}
