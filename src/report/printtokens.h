#pragma once

#include "report/buffers.h"
#include "report/rpttypes.h"

#include <QList>
#include <QString>

#include <functional>

// Marks an inline command in a composed line: Code0, the command, its
// parameter slot.
inline constexpr char16_t Code0 = u'\0';

// True when the line holds more than blanks and inline command codes.
bool IsVisibleLine(const QString &line);
// The line without its inline command codes.
QString StripCodes(const QString &line);

// One parameter of a command as written; a quoted one never names a variable.
struct TRawParam
{
    QString text;
    bool quoted = false;
};

// A command as written between braces: its name and the text between its
// parentheses.
struct TCommandText
{
    QString name;
    QString params;
};

// Reads template text as words: runs of text, <variables> and {commands}
// kept whole, line ends, tabs and form feeds as words of their own. Text a
// variable stands for is read next, from a buffer chained in front.
class TPrintTokenizer
{
public:
    void Start(TBuffer &buffer);
    // Unchains every buffer still open.
    void Finish();
    // The next word; false at the end of the outermost buffer.
    bool GetWord(QString &word);
    // The word came from a variable's text (no variables can stand in it).
    bool WordFromVariable() const { return fromVariable; }
    // Position in the current buffer where the word began.
    qint64 WordStart() const { return curBuf->prevPtr; }
    TBuffer *Current() const { return curBuf; }
    bool Reaches(const TBuffer *buffer) const;
    // Leaves chained buffers until buffer is current again.
    void UnwindTo(TBuffer *buffer);
    // Reads text next, then goes on where it was; false when already inside
    // a variable's text (the text is then appended to it).
    bool PushText(const QString &text);
    // Skips the line end following a {|}.
    void SkipLineEnd();

    // Called whenever the text of a variable has been read to its end.
    std::function<void()> VariableTextDone;

    // Parsing of the parts of one word.
    // The closing brace of a command starting at from, quoted parts skipped.
    static qsizetype CommandEnd(const QString &word, qsizetype from);
    static TCommandText SplitCommand(const QString &cmdText);
    static QList<TRawParam> SplitParams(const QString &raw);
    // Splits at commas outside quotes, leaving quotes and blanks as written.
    static QStringList SplitTopLevel(const QString &raw);
    // The reference of text starting with '<': up to the closing '>'.
    static QString RefAfterBracket(const QString &text);
    // Name, number, [info] and :parameters of a variable reference.
    static TVariable ParseVariable(const QString &ref);

private:
    void PopBuffer();

    TBuffer *curBuf = nullptr;
    TVariableBuffer varBuf;
    bool fromVariable = false;
};
