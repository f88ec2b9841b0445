/*
 * Holds the text the report formatter reads one character at a time. TFileBuffer keeps a whole
 * byte text taken from a stream, a file or an array. TVariableBuffer holds 16-bit characters
 * appended over time; it is sized in bytes but read by character index. Both set eob when a read
 * or a seek reaches the end.
 */
#include "report/buffers.h"

#include "base/errors.h"

#include <QFile>
#include <QIODevice>

TFileBuffer::TFileBuffer(QIODevice &stream, bool rewind)
{
    if (rewind)
        stream.seek(0);
    fText = stream.readAll();
}

TFileBuffer::TFileBuffer(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    fText = f.readAll();
}

TFileBuffer::TFileBuffer(QByteArray text) : fText(std::move(text)) {}

bool TFileBuffer::GetChar()
{
    if (fPos >= fText.size()) {
        eob = true;
        return false;
    }
    // The unsigned cast makes bytes above 127 characters 128–255 rather than negative values.
    chBuf = static_cast<unsigned char>(fText.at(fPos++));
    return true;
}

void TFileBuffer::Seek(qint64 offset, bool absolute)
{
    // The position is clamped to the text: for a 10-byte text at position 1, Seek(-3, false) gives
    // 0, and Seek(50, true) gives 10 with eob set.
    fPos = qBound<qint64>(0, absolute ? offset : fPos + offset, fText.size());
    eob = fPos >= fText.size();
}

TVariableBuffer::TVariableBuffer(bool isStatic_) : isStatic(isStatic_) {}

bool TVariableBuffer::GetChar()
{
    // idx counts characters and dataLen counts bytes, hence the doubling.
    if (idx * 2 >= dataLen) {
        eob = true;
        return false;
    }
    chBuf = buf[size_t(idx++)];
    return true;
}

void TVariableBuffer::Seek(qint64 offset, bool absolute)
{
    idx = qBound<qint64>(0, absolute ? offset : idx + offset, dataLen / 2);
    eob = idx * 2 >= dataLen;
}

void TVariableBuffer::Finished()
{
    // Read to its end: the next append starts afresh with the memory given back.
    if (!isStatic) {
        buf.clear();
        buf.shrink_to_fit();
        curSize = dataLen = idx = 0;
    }
}

void TVariableBuffer::Reserve(qint64 bytes)
{
    if (bytes <= curSize)
        return;
    // Growth comes in whole GrowStep units, for example curSize 2048 and bytes 5000: step = ((5000
    // − 2048 + 2047) / 2048) × 2048 = 4096, giving curSize 6144.
    qint64 step = curSize == 0 ? GrowStep : 0;
    if (curSize + step < bytes)
        step += ((bytes - curSize - step + GrowStep - 1) / GrowStep) * GrowStep;
    if (step > MaxGrowth)
        throw EMyException(QStringLiteral("Variable buffer size limit exceeded"));
    curSize += step;
    // buf holds char16_t, so its length is half the byte size.
    buf.resize(size_t(curSize / 2));
}

void TVariableBuffer::Append(const QString &text)
{
    if (text.isEmpty())
        return;
    const qint64 need = dataLen + qint64(text.size()) * 2;
    Reserve(need);
    std::copy(text.utf16(), text.utf16() + text.size(), buf.begin() + dataLen / 2);
    dataLen = need;
    // Clearing eob lets reading go on into the new text.
    eob = false;
}

void TVariableBuffer::Append(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes)
        s.append(QChar(static_cast<unsigned char>(c)));
    Append(s);
}

void TVariableBuffer::Clear()
{
    // Unlike Finished, Clear keeps the allocation.
    dataLen = idx = 0;
    eob = true;
}

QString TVariableBuffer::Text() const
{
    // The text covers all characters used, whatever the read position.
    return QString(reinterpret_cast<const QChar *>(buf.data()), dataLen / 2);
}
