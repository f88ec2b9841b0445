/*
 * Splits report template text into words and takes the words apart: commands into a name and
 * parameters, variable references into name, number, [info] and :parameters. TPrintTokenizer reads
 * through a chain of buffers linked by prevBuf. Start makes a buffer the end of the chain, and
 * PushText puts the one variable buffer in front of the current one. When a buffer runs out,
 * GetWord pops it with PopBuffer and goes on in the buffer behind it, and Finish unchains whatever
 * is still open. The static helpers work only on the strings they are given and keep no state.
 */
#include "report/printtokens.h"

#include <QStringList>

#include <cmath>

// Each Code0 skips itself and the two characters after it, so a command's parameter slot is never
// taken for visible text. A line of only blanks, tabs and codes is not visible.
bool IsVisibleLine(const QString &line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == Code0) {
            i += 2;
            continue;
        }
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

// Drops each Code0 with its two following characters; a Code0 within the last two characters drops
// the rest of the line.
QString StripCodes(const QString &line)
{
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == Code0) {
            i += 2;
            continue;
        }
        out += line.at(i);
    }
    return out;
}

void TPrintTokenizer::Start(TBuffer &buffer)
{
    // Clearing prevBuf makes this buffer the outermost, so GetWord ends the run at its end instead
    // of popping further.
    curBuf = &buffer;
    buffer.prevBuf = nullptr;
}

void TPrintTokenizer::Finish()
{
    // Leave no buffer chained into the next run.
    while (curBuf && curBuf->prevBuf) {
        TBuffer *done = curBuf;
        curBuf = curBuf->prevBuf;
        done->prevBuf = nullptr;
        done->Finished();
    }
    // Only chained buffers reach Finished here. The outermost is left unfinished, and
    // VariableTextDone is not called, unlike in PopBuffer. No buffer is current again until the
    // next Start.
    curBuf = nullptr;
}

void TPrintTokenizer::PopBuffer()
{
    // Precondition: curBuf is set. The buffer behind becomes current, and popping the outermost
    // leaves curBuf null. Finishing the variable buffer is reported through VariableTextDone.
    TBuffer *done = curBuf;
    curBuf = curBuf->prevBuf;
    done->prevBuf = nullptr;
    done->Finished();
    if (done == &varBuf && VariableTextDone)
        VariableTextDone();
}

bool TPrintTokenizer::Reaches(const TBuffer *buffer) const
{
    // Walks the whole chain from the current buffer to the outermost; true when buffer is any link
    // of it.
    bool reachable = false;
    for (TBuffer *b = curBuf; b; b = b->prevBuf)
        reachable = reachable || b == buffer;
    return reachable;
}

void TPrintTokenizer::UnwindTo(TBuffer *buffer)
{
    // buffer must be in the chain (see Reaches). Each pop moves one link outward, and past the
    // outermost curBuf becomes null.
    while (curBuf != buffer)
        PopBuffer();
}

bool TPrintTokenizer::PushText(const QString &text)
{
    if (curBuf == &varBuf) {
        // Cannot happen (variable text holds no variables); keep reading safely.
        varBuf.Append(text);
        return false;
    }
    // There is only one variable buffer. Its old text is cleared and the new text is read from its
    // start. The buffer it interrupts is chained behind it, so reading resumes there once
    // PopBuffer runs.
    varBuf.Clear();
    varBuf.Append(text);
    varBuf.Rewind();
    varBuf.prevBuf = curBuf;
    curBuf = &varBuf;
    return true;
}

void TPrintTokenizer::SkipLineEnd()
{
    if (curBuf->GetChar()) {
        const char16_t c = curBuf->chBuf;
        if (c == u'\r')
            curBuf->GetChar();
        else if (c != u'\n')
            curBuf->GetChar();
    }
}

// Returns one word per call. Blanks before text stay in the word, and trailing blanks are chopped
// at the end, so a run of blanks alone comes back as an empty word. A word never spans two
// buffers: at a buffer's end the word read so far is returned first, and the pop happens on the
// next call.
bool TPrintTokenizer::GetWord(QString &word)
{
    word.clear();
    bool started = false;
    bool nonBlank = false;
    bool inVar = false;
    bool inCmd = false;
    bool quoted = false;
    for (;;) {
        // Until a character is read, the word's start and whether it comes from variable text are
        // taken again, so after a pop they describe the buffer the word is really read from.
        if (!started) {
            curBuf->prevPtr = curBuf->Tell();
            fromVariable = curBuf == &varBuf;
        }
        if (!curBuf->GetChar()) {
            if (!word.isEmpty())
                break;
            if (!curBuf->prevBuf)
                return false;
            PopBuffer();
            continue;
        }
        started = true;
        const char16_t c = curBuf->chBuf;
        // A Code0 and its two following characters go into the word whole, whatever they are.
        if (c == 0) {
            // An inline command code: its two characters are taken as they are.
            word += QChar(c);
            for (int k = 0; k < 2 && curBuf->GetChar(); ++k)
                word += QChar(curBuf->chBuf);
            nonBlank = true;
            continue;
        }
        if (c == u'\t' || c == 12 || c == u'\r' || c == u'\n') {
            // A tab, form feed or line end after text ends the word; it is put back with Seek to
            // become the next word.
            if (!word.isEmpty()) {
                curBuf->Seek(-1, false);
                break;
            }
            // A carriage return with or without a following line feed, and a lone line feed, all
            // come back as the same two-character line end. A character after a carriage return
            // that is not a line feed is put back.
            if (c == u'\r') {
                if (curBuf->GetChar() && curBuf->chBuf != u'\n')
                    curBuf->Seek(-1, false);
                word = QStringLiteral("\r\n");
            } else if (c == u'\n') {
                word = QStringLiteral("\r\n");
            } else {
                word = QChar(c);
            }
            return true;
        }
        // A blank ends a word only after visible content and never inside a <variable> or
        // {command}, so {Cmd (a, b)} stays one word.
        if (c == u' ' && !inVar && !inCmd && nonBlank) {
            curBuf->Seek(-1, false);
            break;
        }
        if (!inVar && !inCmd) {
            // A doubled << or {{ is kept as two literal characters and opens nothing. In variable
            // text '<' is not special, so a variable's value cannot name another variable, though
            // '{' still opens a command there.
            if ((c == u'<' && !fromVariable) || c == u'{') {
                if (curBuf->GetChar()) {
                    if (curBuf->chBuf == c) {
                        word += QChar(c);
                        word += QChar(c);
                        nonBlank = true;
                        continue;
                    }
                    curBuf->Seek(-1, false);
                }
                (c == u'<' ? inVar : inCmd) = true;
                quoted = false;
            }
        } else if (inVar) {
            if (c == u'>')
                inVar = false;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'}' && !quoted) {
            inCmd = false;
        }
        word += QChar(c);
        if (c != u' ')
            nonBlank = true;
    }
    while (word.endsWith(QLatin1Char(' ')))
        word.chop(1);
    return true;
}

// ---------------------------------------------------------------- parts of a word

qsizetype TPrintTokenizer::CommandEnd(const QString &w, qsizetype from)
{
    // Returns the index of the first '}' outside quotes from from on, or the word's length when
    // nothing closes the command.
    bool quoted = false;
    for (qsizetype j = from; j < w.size(); ++j) {
        const QChar c = w.at(j);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('}') && !quoted)
            return j;
    }
    return w.size();
}

TCommandText TPrintTokenizer::SplitCommand(const QString &cmdText)
{
    // Example: Set("a)b",2)} gives the name Set and the params "a)b",2. Without '(' params stays
    // empty, and with '(' but no closing ')' params is the rest of the text.
    TCommandText out;
    qsizetype k = 0;
    while (k < cmdText.size() && !QStringLiteral("(),}").contains(cmdText.at(k)))
        ++k;
    out.name = cmdText.left(k).trimmed();
    if (k < cmdText.size() && cmdText.at(k) == QLatin1Char('(')) {
        // Up to the last closing parenthesis outside quotes.
        bool quoted = false;
        qsizetype close = -1;
        for (qsizetype m = k + 1; m < cmdText.size(); ++m) {
            if (cmdText.at(m) == QLatin1Char('"'))
                quoted = !quoted;
            else if (cmdText.at(m) == QLatin1Char(')') && !quoted)
                close = m;
        }
        out.params = close < 0 ? cmdText.mid(k + 1) : cmdText.mid(k + 1, close - k - 1);
    }
    return out;
}

QList<TRawParam> TPrintTokenizer::SplitParams(const QString &raw)
{
    // Quotes are dropped, a doubled quote inside quotes gives one quote, and parentheses and
    // braces outside quotes are dropped, while blanks are kept. Example: ' "a,b", x(1)' gives '
    // a,b' quoted and ' x1' not quoted. A parameter counts as quoted when a quote opens while it
    // holds only blanks, and empty input gives one empty parameter.
    QList<TRawParam> out;
    QString cur;
    bool quoted = false;
    bool startsQuoted = false;
    for (qsizetype k = 0; k < raw.size(); ++k) {
        const QChar c = raw.at(k);
        if (c == QLatin1Char('"')) {
            if (quoted && k + 1 < raw.size() && raw.at(k + 1) == QLatin1Char('"')) {
                cur += c;
                ++k;
            } else {
                if (!quoted && cur.trimmed().isEmpty())
                    startsQuoted = true;
                quoted = !quoted;
            }
            continue;
        }
        if (!quoted && c == QLatin1Char(',')) {
            out.append({cur, startsQuoted});
            cur.clear();
            startsQuoted = false;
            continue;
        }
        if (!quoted && QStringLiteral("(){}").contains(c))
            continue;
        cur += c;
    }
    out.append({cur, startsQuoted});
    return out;
}

QStringList TPrintTokenizer::SplitTopLevel(const QString &raw)
{
    // Empty input gives one empty part.
    QStringList parts;
    QString cur;
    bool quoted = false;
    for (const QChar c : raw) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            parts << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    parts << cur;
    return parts;
}

QString TPrintTokenizer::RefAfterBracket(const QString &text)
{
    // Drops the leading character and cuts at the first '>'; without one, the rest of the text is
    // the reference.
    QString ref = text.mid(1);
    const qsizetype gt = ref.indexOf(QLatin1Char('>'));
    if (gt >= 0)
        ref.truncate(gt);
    return ref;
}

TVariable TPrintTokenizer::ParseVariable(const QString &ref)
{
    // Example: Name12:3:4[5] gives name Name, id 12, i[1] 3, i[2] 4 and info 5. Before the first
    // colon, digits and '-' go to the id wherever they stand and every other character to the
    // name, capped at 10 and 80 characters. From the colon on, each part up to the tenth fills
    // i[1] to i[10], with at most 10 characters each.
    TVariable v;
    QString idText;
    QString num;
    int part = 0;  // 0: before the first colon, k: i[k]
    // Numbers are rounded and clamped to the qint16 range, and text that does not parse gives 0.
    // Part 0 holds the name and id, so it stores nothing here.
    auto finishNumber = [&]() {
        if (part >= 1 && part <= 10) {
            bool ok = false;
            const double d = num.trimmed().toDouble(&ok);
            v.i[size_t(part)] = ok ? qint16(qBound<double>(-32768, std::nearbyint(d), 32767)) : 0;
        }
        num.clear();
    };
    for (qsizetype k = 0; k < ref.size(); ++k) {
        const QChar c = ref.at(k);
        // A bracket may stand anywhere. info is its content rounded by RoundEven, or 0 when it is
        // not a number, and an unclosed bracket ends the reference.
        if (c == QLatin1Char('[')) {
            const qsizetype end = ref.indexOf(QLatin1Char(']'), k + 1);
            const QString infoText = ref.mid(k + 1, end < 0 ? -1 : end - k - 1);
            bool ok = false;
            const double d = infoText.trimmed().toDouble(&ok);
            v.info = ok ? RoundEven(d) : 0;
            if (end < 0)
                break;
            k = end;
            continue;
        }
        if (c == QLatin1Char(':')) {
            finishNumber();
            ++part;
            continue;
        }
        if (part == 0) {
            if (c.isDigit() || c == QLatin1Char('-')) {
                if (idText.size() < 10)
                    idText += c;
            } else if (v.name.size() < 80) {
                v.name += c;
            }
        } else if (part <= 10 && num.size() < 10) {
            num += c;
        }
    }
    // The last part has no colon after it, so it is stored here. An id text that is not a number,
    // such as 1-2, gives 0.
    finishNumber();
    bool ok = false;
    v.id = idText.toInt(&ok);
    if (!ok)
        v.id = 0;
    return v;
}
