#pragma once

#include "base/scramble.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class TUserMessages;

// Buffered sequential reader of fixed-size records.
class TgcFile
{
public:
    // name is a path (see ResolveName for names in the program folder), its
    // parts matched case-insensitively. Raises EInOutError ("<system message>: <file>")
    // when the file cannot be opened. fileMode 0 is read-only; the file is
    // only ever read, so other modes open it read-only as well.
    TgcFile(const QString &name, quint16 recSize, quint8 fileMode = 0);
    TgcFile(const QString &name, quint16 recSize, quint16 bufSize, quint8 fileMode);
    virtual ~TgcFile();
    TgcFile(const TgcFile &) = delete;
    TgcFile &operator=(const TgcFile &) = delete;

    // Copies the next numOfRecs records into buf. The caller must not ask for
    // more than remain: bytes past the end of the file are not defined.
    void GetData(void *buf, quint16 numOfRecs);

    qint32 FileRecAmt() const { return fRecAmt; }
    qint32 FileBytes() const { return fBytes; }
    bool EndOfFile() const { return fEof; }
    QString fileName() const { return fVar.fileName(); }

    // Where a name is read from: a name holding ':', '\' or '/' is used as
    // given; any other name is taken in folder (the program folder).
    static QString ResolveName(const QString &folder, const QString &name);

protected:
    // Refills the buffer from the file.
    virtual void BufferInput();

    QFile fVar;
    bool fEof = false;
    qint32 fBytes = 0;
    quint16 fRecSize = 0;
    qint32 fRecAmt = 0;
    bool fOpenOk = false;
    qint32 fBufSize = 1024;
    qint32 fBufPos = 1;  // next unread byte, from 1
    qint32 fBufAmt = 0;
    std::vector<unsigned char> fBuf;
};

// The city index: every byte read is descrambled with the keystream, which
// runs on across refills. The loader restarts the stream before reading.
class CityFile : public TgcFile
{
public:
    CityFile(const QString &name, quint16 recSize, quint8 fileMode = 0);
    CityFile(const QString &name, quint16 recSize, quint16 bufSize, quint8 fileMode);
    void restartScrambler(quint32 seed) { fScrambler.restart(seed); }

protected:
    void BufferInput() override;

private:
    TScrambler fScrambler{TScrambler::SeedCityIndex};
};

// Compares the searched value with an entry: negative, zero or positive as
// the value sorts before, equal to or after the entry.
using TListFindCompare = std::function<int(const void *value, const void *entry)>;

// A list of heap copies of fixed-size records; slots may be empty (nullptr).
class TRecList
{
public:
    explicit TRecList(int pRecSize) : recSize(pRecSize) {}

    int recSize;

    int Count() const { return int(fItems.size()); }
    // The record in slot i (nullptr for an empty slot). Raises EMovaraError
    // for an index out of bounds, as do the operations taking an index.
    void *Items(int i) const;
    template<typename T> T *Rec(int i) const { return static_cast<T *>(Items(i)); }

    int AddRec(const void *rec);
    void InsertRec(const void *rec, int i);
    // Fills an empty slot with a new copy, or overwrites the block in place
    // so pointers to it stay valid.
    void PutRec(const void *rec, int i);
    // A new heap copy of rec, not stored in the list.
    std::unique_ptr<unsigned char[]> GetMemRec(const void *rec) const;
    void FreeMemRec(int i);
    void FreeAllMemRecs();
    void ClearRecs();
    void DeleteRec(int i);

    int FindRec(const void *value, const TListFindCompare &compFunc, bool closestMatch) const;
    // Halving search of slots min..max. Not found: the last slot probed with
    // closestMatch, -1 otherwise and always for an empty range.
    int FindRecSeg(int min, int max, const void *value, const TListFindCompare &compFunc,
                   bool closestMatch) const;

private:
    void checkIndex(int i, bool allowEnd = false) const;
    std::unique_ptr<unsigned char[]> copyOf(const void *rec) const;

    std::vector<std::unique_ptr<unsigned char[]>> fItems;
};

// A file stream whose errors name the file.
class TMyFileStream
{
public:
    enum Mode : quint16 {
        fmOpenRead = 0x0000,
        fmOpenWrite = 0x0001,
        fmOpenReadWrite = 0x0002,
        // Sharing flags are accepted and ignored: files are not locked here.
        fmShareExclusive = 0x0010,
        fmShareDenyWrite = 0x0020,
        fmShareDenyNone = 0x0040,
        fmCreate = 0xFF00,
    };
    enum Origin { soBeginning, soCurrent, soEnd };

    // Raises EFOpenError or EFCreateError with the messages users see.
    TMyFileStream(const QString &fileName, quint16 mode);

    // Read and Write move what they can and answer the count.
    qint64 Read(void *buffer, qint64 count);
    qint64 Write(const void *buffer, qint64 count);
    // Raise EReadError / EWriteError unless all count bytes move.
    void ReadBuffer(void *buffer, qint64 count);
    void WriteBuffer(const void *buffer, qint64 count);
    qint64 Seek(qint64 offset, Origin origin = soBeginning);
    qint64 Size() const { return fFile.size(); }
    qint64 Position() const { return fFile.pos(); }
    // Cuts or extends the file; EWriteError on failure.
    void SetSize(qint64 size);
    const QString &FileName() const { return FFileName; }

private:
    QFile fFile;
    QString FFileName;
};

// Writes count bytes of buffer at offset of the file, creating it when
// missing. Stream errors are shown as a warning naming the file and answer
// false; other exceptions pass on.
bool WriteAtOffset(const QString &fileName, const void *buffer, quint16 count, qint64 offset,
                   TUserMessages &messages);
