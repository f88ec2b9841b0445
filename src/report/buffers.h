#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class QIODevice;

// Everything the formatter reads: template files, variable text, recorded
// headers and footers. Buffers chain through prevBuf: when one ends,
// reading continues in the one it interrupted.
class TBuffer
{
public:
    virtual ~TBuffer() = default;

    // Reads the next character into chBuf; false (and eob) at the end.
    virtual bool GetChar() = 0;
    // Moves the read position by offset, or to offset when absolute.
    virtual void Seek(qint64 offset, bool absolute) = 0;
    virtual qint64 Tell() const = 0;
    // Called when the formatter leaves the buffer at its end.
    virtual void Finished() {}

    char16_t chBuf = 0;
    bool eob = false;
    TBuffer *prevBuf = nullptr;
    qint64 prevPtr = 0;
};

// A template: one byte per character. The whole text is held in memory so
// that loops can jump back cheaply.
class TFileBuffer : public TBuffer
{
public:
    // Reads the stream from its current position (or its start when rewind).
    // Raises EFOpenError naming the file when it cannot be read.
    TFileBuffer(QIODevice &stream, bool rewind);
    explicit TFileBuffer(const QString &fileName);
    explicit TFileBuffer(QByteArray text);

    bool GetChar() override;
    void Seek(qint64 offset, bool absolute) override;
    qint64 Tell() const override { return fPos; }

private:
    QByteArray fText;
    qint64 fPos = 0;
};

// Text the formatter produced itself (variable values and the rest of the
// word around them), 16-bit characters. Grows in 2,048-byte steps; a single
// step above 32 MiB raises "Variable buffer size limit exceeded".
class TVariableBuffer : public TBuffer
{
public:
    static constexpr qint64 GrowStep = 2048;
    static constexpr qint64 MaxGrowth = 33554432;

    explicit TVariableBuffer(bool isStatic = false);

    bool GetChar() override;
    void Seek(qint64 offset, bool absolute) override;
    qint64 Tell() const override { return idx; }
    void Finished() override;

    void Append(const QString &text);
    void Append(const QByteArray &bytes);
    void Clear();
    void Rewind() { idx = 0; eob = false; }
    bool IsEmpty() const { return dataLen == 0; }
    qint64 CurSize() const { return curSize; }
    qint64 DataLen() const { return dataLen; }
    QString Text() const;

protected:
    void Reserve(qint64 bytes);

    std::vector<char16_t> buf;
    qint64 idx = 0;      // read index, in characters
    qint64 curSize = 0;  // bytes allocated
    qint64 dataLen = 0;  // bytes used
    bool isStatic = false;
};

// The recorded text of a page header or footer: kept after it is read, and
// rewound for every page.
class THeaderBuffer : public TVariableBuffer
{
public:
    THeaderBuffer() : TVariableBuffer(true) {}
};
