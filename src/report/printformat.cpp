#include "report/printformat.h"

#include "base/textutil.h"
#include "report/fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <climits>
#include <cmath>

namespace {

enum Cmd {
    cFONTNAME, cFONT, cMARGINS, cLNSP, cALIGN, cBAR, cTABS, cBOX1, cBOX2, cLINE,
    cIF, cELSEIF, cENDIF, cUNITSPERINCH, cBOXLINESWIDTH, cSHADE, cJUSTIFY, cXPOS, cYPOS, cWRAP,
    cINDENT, cEOP, cPAGENUM, cNEWPAGE, cHEADER, cENDHEADER, cFOOTER, cENDFOOTER, cCLRHEADER, cCLRFOOTER,
    cTOTPAGES, cSETPAGENUM, cLOOP, cENDLOOP, cADDTABS, cCUSTOM, cLEFTMAR, cRIGHTMAR, cCLRBUF, cPENSTYLE,
    cXADJUST, cYADJUST, cBRUSH, cASCII, cCOLUMNS
};

const QChar Code0(u'\0');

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

// The closing brace of a command starting at from, quoted parts skipped.
qsizetype CommandEnd(const QString &w, qsizetype from)
{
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

} // namespace

int RoundEven(double value)
{
    const double r = std::nearbyint(value);
    if (r >= double(INT_MAX))
        return INT_MAX;
    if (r <= double(INT_MIN))
        return INT_MIN;
    return int(r);
}

QString NoHandlerVariableText(const TVariable &v)
{
    return QStringLiteral("#%1 :%2  :%3").arg(v.id).arg(v.i[1]).arg(v.i[2]);
}

const char *const TPrintFormat::CommandNames[CommandCount] = {
    "FONTNAME", "FONT", "MARGINS", "LNSP", "ALIGN", "|", "TABS", "BOX1", "BOX2", "LINE",
    "IF", "ELSEIF", "ENDIF", "UNITSPERINCH", "BOXLINESWIDTH", "SHADE", "JUSTIFY", "XPOS", "YPOS", "WRAP",
    "INDENT", "EOP", "PAGENUM", "NEWPAGE", "HEADER", "ENDHEADER", "FOOTER", "ENDFOOTER", "CLRHEADER", "CLRFOOTER",
    "TOTPAGES", "SETPAGENUM", "LOOP", "ENDLOOP", "ADDTABS", "CUSTOM", "LEFTMAR", "RIGHTMAR", "CLRBUF", "PENSTYLE",
    "XADJUST", "YADJUST", "BRUSH", "ASCII", "COLUMNS",
};

// ---------------------------------------------------------------- columns

TPFColumns::TPFColumns(TPrintFormat &owner, int count, int space)
    : Margins(owner.margins), ColCount(count), ColSpace(space), Owner(owner)
{
    // Every column but the last is followed by one gap.
    const int usable = owner.PageWidth() - Margins.left - Margins.right - ColSpace * (ColCount - 1);
    ColWidth = RoundEven(double(usable) / ColCount);
    ColTop = owner.yPos;
    TakeColumn();
}

TPFColumns::~TPFColumns()
{
    Owner.margins = Margins;
}

void TPFColumns::TakeColumn()
{
    if (ColIdx >= ColCount) {
        ColIdx = 0;
        ++PageCount;
        Owner.margins = Margins;
        Owner.PageBreak(false);
        ColTop = Owner.yPos;
    }
    Owner.margins.left = Margins.left + (ColWidth + ColSpace) * ColIdx;
    Owner.margins.right = Owner.PageWidth() - Owner.margins.left - ColWidth;
    Owner.yPos = ColTop;
    ++ColIdx;
    Owner.xPos = Owner.LineStart();
}

// ---------------------------------------------------------------- set-up

TPrintFormat::TPrintFormat(TPrintFormatOwner &owner, QPainter &canvas_, Kind kind)
    : canvas(canvas_), fOwner(owner), fKind(kind)
{
    font = MakeReportFont(QStringLiteral("Times New Roman"), 10);
    saveFont = font;
    SetResolution(300, 300);
}

TPrintFormat::~TPrintFormat() = default;

void TPrintFormat::SetResolution(int xppi, int yppi)
{
    xPixelsPerInch = qMax(1, xppi);
    yPixelsPerInch = qMax(1, yppi);
    lnsp = Units2PY(50);
    margins = {Units2PX(300), Units2PY(300), Units2PX(300), Units2PY(300)};
    boxLinesW = Units2PX(5);
    xPos = LineStart();
}

int TPrintFormat::Units2PX(double u) const
{
    const int px = RoundEven(u * xPixelsPerInch / unitsPerInch);
    return (u > 0 && px == 0) ? 1 : px;
}

int TPrintFormat::Units2PY(double u) const
{
    const int px = RoundEven(u * yPixelsPerInch / unitsPerInch);
    return (u > 0 && px == 0) ? 1 : px;
}

int TPrintFormat::Px2Units(int px) const
{
    return RoundEven(double(px) * unitsPerInch / xPixelsPerInch);
}

int TPrintFormat::Py2Units(int py) const
{
    return RoundEven(double(py) * unitsPerInch / yPixelsPerInch);
}

int TPrintFormat::DevX(int x) const
{
    return x - leftWaste + xAdjust + fOwner.GlobalAdjust().x() + origin.x();
}

int TPrintFormat::DevY(int y) const
{
    return y - topWaste + yAdjust + fOwner.GlobalAdjust().y() + origin.y() + pageOffset;
}

bool TPrintFormat::PageInRange() const
{
    return fOwner.PrintRange().contains(pageNum);
}

QString TPrintFormat::LineText() const
{
    QString out;
    for (qsizetype i = 0; i < lineBuf.size(); ++i) {
        if (lineBuf.at(i) == Code0) {
            i += 2;
            continue;
        }
        out += lineBuf.at(i);
    }
    return out;
}

void TPrintFormat::ApplyFont()
{
    canvas.setFont(font);
    canvas.setPen(QPen(fontColor));
}

// ---------------------------------------------------------------- reading

void TPrintFormat::RunBuffer(TBuffer &buffer)
{
    curBuf = &buffer;
    buffer.prevBuf = nullptr;
    ClearLine();
    canvas.setBackgroundMode(Qt::TransparentMode);
    while (GetWord()) {
        ProcessWord();
        if (fOwner.Aborted())
            throw EPrintAborted();
    }
    if (!lineBuf.isEmpty()) {
        if (wordWrap)
            TrimLineEnd();
        PrintLine(false, false);
    }
    if (fKind == Kind::Body && absPageNum > 0)
        fOwner.PrintFooter();
    // Leave no buffer chained into the next run.
    while (curBuf && curBuf->prevBuf) {
        TBuffer *done = curBuf;
        curBuf = curBuf->prevBuf;
        done->prevBuf = nullptr;
        done->Finished();
    }
    curBuf = nullptr;
}

void TPrintFormat::PrintHeaderFooterBuffer(TVariableBuffer &buffer)
{
    buffer.Rewind();
    RunBuffer(buffer);
}

bool TPrintFormat::GetWord()
{
    curWord.clear();
    if (absPageNum > fOwner.PrintRange().to)
        return false;
    bool started = false;
    bool nonBlank = false;
    bool inVar = false;
    bool inCmd = false;
    bool quoted = false;
    for (;;) {
        if (!started) {
            curBuf->prevPtr = curBuf->Tell();
            wordFromVarBuf = curBuf == &varBuf;
        }
        if (!curBuf->GetChar()) {
            if (!curWord.isEmpty())
                break;
            if (!curBuf->prevBuf)
                return false;
            TBuffer *done = curBuf;
            curBuf = curBuf->prevBuf;
            done->prevBuf = nullptr;
            done->Finished();
            if (done == &varBuf)
                skipBlock = skipBlockSave;
            continue;
        }
        started = true;
        const char16_t c = curBuf->chBuf;
        if (c == 0) {
            // An inline command code: its two characters are taken as they are.
            curWord += QChar(c);
            for (int k = 0; k < 2 && curBuf->GetChar(); ++k)
                curWord += QChar(curBuf->chBuf);
            nonBlank = true;
            continue;
        }
        if (c == u'\t' || c == 12 || c == u'\r' || c == u'\n') {
            if (!curWord.isEmpty()) {
                curBuf->Seek(-1, false);
                break;
            }
            if (c == u'\r') {
                if (curBuf->GetChar() && curBuf->chBuf != u'\n')
                    curBuf->Seek(-1, false);
                curWord = QStringLiteral("\r\n");
            } else if (c == u'\n') {
                curWord = QStringLiteral("\r\n");
            } else {
                curWord = QChar(c);
            }
            return true;
        }
        if (c == u' ' && !inVar && !inCmd && nonBlank) {
            curBuf->Seek(-1, false);
            break;
        }
        if (!inVar && !inCmd) {
            if ((c == u'<' && !wordFromVarBuf) || c == u'{') {
                if (curBuf->GetChar()) {
                    if (curBuf->chBuf == c) {
                        curWord += QChar(c);
                        curWord += QChar(c);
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
        curWord += QChar(c);
        if (c != u' ')
            nonBlank = true;
    }
    while (curWord.endsWith(QLatin1Char(' ')))
        curWord.chop(1);
    return true;
}

TVariable TPrintFormat::ParseVariable(const QString &ref) const
{
    TVariable v;
    QString idText;
    QString num;
    int part = 0;  // 0: before the first colon, k: i[k]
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
    finishNumber();
    bool ok = false;
    v.id = idText.toInt(&ok);
    if (!ok)
        v.id = 0;
    v.pageNum = quint16(pageNum);
    v.loopLevel = loopLevel;
    for (int k = 1; k <= MaxLoops; ++k)
        v.loopIdx[size_t(k)] = k <= loopLevel ? loop[size_t(k)].index : 0;
    v.xPos = Px2Units(xPos);
    v.yPos = Py2Units(yPos);
    return v;
}

QString TPrintFormat::CallVariable(const QString &ref)
{
    TVariable v = ParseVariable(ref);
    QByteArray buf8;
    QString value = fOwner.GetVariable(v, buf8);
    for (char c : std::as_const(buf8))
        value += QChar(static_cast<unsigned char>(c));
    return value;
}

void TPrintFormat::PushVariableText(const QString &text)
{
    if (curBuf == &varBuf) {
        // Cannot happen (variable text holds no variables); keep reading safely.
        varBuf.Append(text);
        return;
    }
    varBuf.Clear();
    varBuf.Append(text);
    varBuf.Rewind();
    varBuf.prevBuf = curBuf;
    curBuf = &varBuf;
    skipBlockSave = skipBlock;
    skipBlock = 0;
}

void TPrintFormat::ProcessWord()
{
    const QString w = curWord;
    if (w == QLatin1String("\r\n") || w == QLatin1String("\t") || w == QLatin1String("\f")) {
        if (skipBlock > 0)
            return;
        if (headerPtr) {
            headerPtr->Append(w);
            return;
        }
        PlaceWord(w);
        return;
    }
    newWord.clear();
    wordDone = false;
    const qsizetype n = w.size();
    qsizetype i = 0;
    auto literal = [&](const QString &text, const QString &recorded) {
        if (skipBlock > 0)
            return;
        if (headerPtr)
            headerPtr->Append(recorded);
        else
            newWord += text;
    };
    while (i < n && !wordDone) {
        const QChar c = w.at(i);
        if (c == Code0) {
            literal(w.mid(i, 3), w.mid(i, 3));
            i += 3;
            continue;
        }
        if (c == QLatin1Char('<')) {
            if (i + 1 < n && w.at(i + 1) == QLatin1Char('<')) {
                literal(QStringLiteral("<"), QStringLiteral("<<"));
                i += 2;
                continue;
            }
            if (wordFromVarBuf) {
                literal(QStringLiteral("<"), QStringLiteral("<<"));
                ++i;
                continue;
            }
            qsizetype j = w.indexOf(QLatin1Char('>'), i + 1);
            if (j < 0)
                j = n;
            const QString ref = w.mid(i + 1, j - i - 1);
            i = j + 1;
            if (skipBlock > 0)
                continue;
            if (headerPtr) {
                headerPtr->Append(QLatin1Char('<') + ref + QLatin1Char('>'));
                continue;
            }
            const QString value = CallVariable(ref);
            // The text before the variable is read again: keep its braces literal.
            QString before = newWord;
            before.replace(QLatin1Char('{'), QStringLiteral("{{"));
            PushVariableText(before + value + (i < n ? w.mid(i) : QString()));
            return;
        }
        if (c == QLatin1Char('{')) {
            if (i + 1 < n && w.at(i + 1) == QLatin1Char('{')) {
                literal(QStringLiteral("{"), QStringLiteral("{{"));
                i += 2;
                continue;
            }
            const qsizetype j = CommandEnd(w, i + 1);
            const QString cmdText = w.mid(i + 1, j - i - 1);
            i = qMin(j + 1, n);
            qsizetype k = 0;
            while (k < cmdText.size() && !QStringLiteral("(),}").contains(cmdText.at(k)))
                ++k;
            QString name = cmdText.left(k).trimmed();
            QString raw;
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
                raw = close < 0 ? cmdText.mid(k + 1) : cmdText.mid(k + 1, close - k - 1);
            }
            if (name.startsWith(QLatin1Char('<')) && skipBlock == 0 && !headerPtr) {
                QString ref = name.mid(1);
                const qsizetype gt = ref.indexOf(QLatin1Char('>'));
                if (gt >= 0)
                    ref.truncate(gt);
                name = CallVariable(ref).trimmed();
            }
            const int cmd = CommandIndex(name.toUpper());
            if (cmd < 0) {
                literal(QLatin1Char('{') + cmdText, QLatin1Char('{') + cmdText + QLatin1Char('}'));
                continue;
            }
            if (skipBlock > 0) {
                switch (cmd) {
                case cIF:
                case cLOOP:
                    ++skipBlock;
                    break;
                case cELSEIF:
                    if (skipBlock == 1)
                        skipBlock = 0;
                    break;
                case cENDIF:
                case cENDLOOP:
                    --skipBlock;
                    break;
                default:
                    break;
                }
                continue;
            }
            if (headerPtr && cmd != cENDHEADER && cmd != cENDFOOTER) {
                QString rec = QLatin1Char('{') + QLatin1String(CommandNames[cmd]);
                if (!raw.isEmpty())
                    rec += QLatin1Char('(') + raw + QLatin1Char(')');
                headerPtr->Append(rec + QLatin1Char('}'));
                continue;
            }
            if (RunsAtOnce(cmd)) {
                if (InRangeOnly(cmd) && !PageInRange())
                    continue;
                ExecuteAtOnce(cmd, raw, curBuf->prevPtr + i);
                continue;
            }
            const int slot = raw.isEmpty() ? 0 : StoreParams(ResolveParamVariables(raw));
            newWord += Code0;
            newWord += QChar(ushort(cmd));
            newWord += QChar(ushort(slot));
            continue;
        }
        literal(QString(c), QString(c));
        ++i;
    }
    // Text built before a skip or a recording began still belongs to the page.
    if (!wordDone)
        PlaceWord(newWord);
}

int TPrintFormat::CommandIndex(const QString &name) const
{
    for (int k = 0; k < CommandCount; ++k)
        if (name == QLatin1String(CommandNames[k]))
            return k;
    return -1;
}

bool TPrintFormat::RunsAtOnce(int cmd)
{
    switch (cmd) {
    case cFONTNAME: case cFONT: case cBOX1: case cBOX2: case cLINE: case cSHADE: case cXPOS: case cYPOS:
    case cNEWPAGE: case cCUSTOM: case cPENSTYLE: case cXADJUST: case cYADJUST: case cBRUSH:
        return false;
    default:
        return true;
    }
}

bool TPrintFormat::InRangeOnly(int cmd)
{
    switch (cmd) {
    case cBOX1: case cBOX2: case cLINE: case cSHADE: case cPAGENUM: case cTOTPAGES: case cCUSTOM: case cASCII:
        return true;
    default:
        return false;
    }
}

QStringList TPrintFormat::SplitParams(const QString &raw, int cmd)
{
    QStringList out;
    QList<bool> literal;  // a quoted parameter never names a variable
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
            out << cur;
            literal << startsQuoted;
            cur.clear();
            startsQuoted = false;
            continue;
        }
        if (!quoted && QStringLiteral("(){}").contains(c))
            continue;
        cur += c;
    }
    out << cur;
    literal << startsQuoted;
    for (int k = 0; k < out.size(); ++k) {
        QString p = literal[k] ? out[k] : out[k].trimmed();
        if (!literal[k] && p.startsWith(QLatin1Char('<')) && p.size() > 1) {
            QString ref = p.mid(1);
            const qsizetype gt = ref.indexOf(QLatin1Char('>'));
            if (gt >= 0)
                ref.truncate(gt);
            p = CallVariable(ref);
        }
        const bool keepCase = cmd == cFONTNAME || ((cmd == cBOX1 || cmd == cBOX2 || cmd == cCUSTOM) && k == 5);
        out[k] = keepCase ? p : p.toUpper();
    }
    return out;
}

QString TPrintFormat::ResolveParamVariables(const QString &raw)
{
    // Variables in the parameters of a deferred command are read now, while
    // loop indexes and positions are those of the place they stand in.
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
    for (QString &part : parts) {
        const QString t = part.trimmed();
        if (!t.startsWith(QLatin1Char('<')) || t.size() < 2)
            continue;
        QString ref = t.mid(1);
        const qsizetype gt = ref.indexOf(QLatin1Char('>'));
        if (gt >= 0)
            ref.truncate(gt);
        QString value = CallVariable(ref);
        value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        part = QLatin1Char('"') + value + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(','));
}

int TPrintFormat::StoreParams(const QString &raw)
{
    for (int s = 1; s <= ParamSlots; ++s) {
        if (!slotUsed[size_t(s)]) {
            slotUsed[size_t(s)] = true;
            cmdParams[size_t(s)] = raw;
            return s;
        }
    }
    return 0;  // all slots in use: the command loses its parameters
}

void TPrintFormat::FreeSlot(int slot)
{
    if (slot > 0 && slot <= ParamSlots) {
        slotUsed[size_t(slot)] = false;
        cmdParams[size_t(slot)].clear();
    }
}

int TPrintFormat::ReadInt(const QString &s)
{
    const qint64 v = TextToInteger(s);
    return int(qBound(qint64(-1000000000), v, qint64(1000000000)));
}

int TPrintFormat::ReadX(const QString &s, bool rel) const
{
    const QString t = s.trimmed();
    const int px = Units2PX(ReadInt(t));
    const bool relative = rel && (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')));
    return relative ? xPos + px : px;
}

int TPrintFormat::ReadY(const QString &s, bool rel) const
{
    const QString t = s.trimmed();
    const int py = Units2PY(ReadInt(t));
    const bool relative = rel && (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')));
    return relative ? yPos + py : py;
}

QColor TPrintFormat::ReadColor(const QString &s)
{
    if (s.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const uint v = s.mid(1).toUInt(&ok, 16);
        if (!ok)
            return Qt::black;
        return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    }
    static const struct { const char *name; int r, g, b; } names[] = {
        {"AQUA", 0, 255, 255}, {"BLACK", 0, 0, 0}, {"BLUE", 0, 0, 255}, {"DKGRAY", 128, 128, 128},
        {"FUCHSIA", 255, 0, 255}, {"GRAY", 128, 128, 128}, {"GREEN", 0, 128, 0}, {"LIME", 0, 255, 0},
        {"LTGRAY", 192, 192, 192}, {"MAROON", 128, 0, 0}, {"NAVY", 0, 0, 128}, {"OLIVE", 128, 128, 0},
        {"PURPLE", 128, 0, 128}, {"RED", 255, 0, 0}, {"SILVER", 192, 192, 192}, {"TEAL", 0, 128, 128},
        {"WHITE", 255, 255, 255}, {"YELLOW", 255, 255, 0},
    };
    for (const auto &n : names)
        if (s == QLatin1String(n.name))
            return QColor(n.r, n.g, n.b);
    return Qt::black;
}

bool TPrintFormat::EvalCondition(const QString &cond)
{
    QString ref = cond.trimmed();
    if (ref.startsWith(QLatin1Char('<')))
        ref.remove(0, 1);
    if (ref.endsWith(QLatin1Char('>')))
        ref.chop(1);
    return CallVariable(ref).trimmed().toUpper() != QLatin1String("F");
}

void TPrintFormat::SetTabs(const QStringList &p, bool add)
{
    if (p.size() == 1 && p.first().isEmpty())
        return;
    if (!add)
        tabCount = 0;
    for (const QString &param : p) {
        if (tabCount >= MaxTabs)
            break;
        QString t = param.trimmed();
        TTabStop stop;
        if (!t.isEmpty() && QStringLiteral("CLR").contains(t.at(0))) {
            stop.align = t.at(0);
            t.remove(0, 1);
        }
        if (t.startsWith(QLatin1Char('+'))) {
            stop.relative = true;
            t.remove(0, 1);
        } else if (t.startsWith(QLatin1Char('-'))) {
            t.remove(0, 1);
        }
        const qsizetype colon = t.indexOf(QLatin1Char(':'));
        stop.pos = Units2PX(ReadInt(colon < 0 ? t : t.left(colon)));
        stop.limit = colon < 0 ? 0 : Units2PX(ReadInt(t.mid(colon + 1)));
        tabs[size_t(tabCount++)] = stop;
    }
}

void TPrintFormat::ChangeUnits(int newUnits)
{
    // Stored values keep their number of units, now counted in the new unit.
    if (newUnits <= 0 || newUnits == unitsPerInch)
        return;
    auto cx = [&](int &px) { const int u = Px2Units(px); px = RoundEven(double(u) * xPixelsPerInch / newUnits); };
    auto cy = [&](int &py) { const int u = Py2Units(py); py = RoundEven(double(u) * yPixelsPerInch / newUnits); };
    cx(margins.left);
    cx(margins.right);
    cy(margins.top);
    cy(margins.bottom);
    cy(lnsp);
    cx(indent[0]);
    cx(indent[1]);
    cx(boxLinesW);
    cx(curSegSize);
    cx(xPos);
    cy(yPos);
    for (auto &t : tabs) {
        cx(t.pos);
        cx(t.limit);
        cx(t.segWidth);
    }
    unitsPerInch = newUnits;
}

void TPrintFormat::DoFont(const QStringList &p)
{
    const QString style = p.value(0);
    QChar mode = QLatin1Char('=');
    if (style.startsWith(QLatin1Char('+')) || style.startsWith(QLatin1Char('-')))
        mode = style.at(0);
    QString digits;
    bool b = false, it = false, u = false, s = false;
    for (const QChar c : style) {
        if (c.isDigit())
            digits += c;
        else if (c == QLatin1Char('B'))
            b = true;
        else if (c == QLatin1Char('I'))
            it = true;
        else if (c == QLatin1Char('U'))
            u = true;
        else if (c == QLatin1Char('S'))
            s = true;
    }
    if (mode == QLatin1Char('=')) {
        font.setBold(b);
        font.setItalic(it);
        font.setUnderline(u);
        font.setStrikeOut(s);
    } else {
        const bool on = mode == QLatin1Char('+');
        if (b)
            font.setBold(on);
        if (it)
            font.setItalic(on);
        if (u)
            font.setUnderline(on);
        if (s)
            font.setStrikeOut(on);
    }
    if (!digits.isEmpty()) {
        const int size = qBound(1, digits.left(4).toInt(), 1000);
        font.setPointSizeF(size);
    }
    fontColor = ReadColor(p.value(1));
}

void TPrintFormat::ExecuteAtOnce(int cmd, const QString &raw, qint64 posAfter)
{
    const QStringList p = (cmd == cIF || cmd == cLOOP) ? QStringList() : SplitParams(raw, cmd);
    switch (cmd) {
    case cMARGINS:
        margins.left = ReadX(p.value(0), true);
        margins.top = ReadY(p.value(1), true);
        margins.right = ReadX(p.value(2), true);
        margins.bottom = ReadY(p.value(3), true);
        xPos = LineStart();
        yPos = margins.top;
        break;
    case cLNSP:
        lnsp = ReadY(p.value(0), true);
        break;
    case cALIGN: {
        const QString a = p.value(0).trimmed();
        if (a == QLatin1String("C") || a == QLatin1String("L") || a == QLatin1String("R"))
            align = a.at(0);
        break;
    }
    case cBAR: {
        // The line end after it: the next template line continues this one.
        if (curBuf->GetChar()) {
            const char16_t c = curBuf->chBuf;
            if (c == u'\r')
                curBuf->GetChar();
            else if (c != u'\n')
                curBuf->GetChar();
        }
        break;
    }
    case cTABS:
        SetTabs(p, false);
        break;
    case cADDTABS:
        SetTabs(p, true);
        break;
    case cIF:
        if (!EvalCondition(raw))
            skipBlock = 1;
        break;
    case cELSEIF:
        skipBlock = 1;
        break;
    case cENDIF:
        break;
    case cUNITSPERINCH:
        ChangeUnits(ReadInt(p.value(0)));
        break;
    case cBOXLINESWIDTH:
        boxLinesW = ReadX(p.value(0), true);
        break;
    case cJUSTIFY:
        justify = p.value(0).trimmed() == QLatin1String("ON");
        if (justify)
            wordWrap = true;
        break;
    case cWRAP:
        wordWrap = p.value(0).trimmed() == QLatin1String("ON");
        if (!wordWrap)
            justify = false;
        break;
    case cINDENT:
        indent[0] = ReadX(p.value(0), true);
        indent[1] = ReadY(p.value(1), true);
        xPos = LineStart();
        break;
    case cEOP:
        eop = true;
        break;
    case cPAGENUM:
        newWord += QString::number(pageNum);
        break;
    case cTOTPAGES:
        newWord += QString::number(totPages);
        break;
    case cASCII: {
        const int code = ReadInt(p.value(0));
        if (code > 0 && code < 0x10000)
            newWord += QChar(ushort(code));
        break;
    }
    case cHEADER:
        if (fKind == Kind::Body && headerBuf) {
            headerBuf->Clear();
            headerPtr = headerBuf;
        }
        break;
    case cFOOTER:
        if (fKind == Kind::Body && footerBuf) {
            footerBuf->Clear();
            headerPtr = footerBuf;
        }
        break;
    case cENDHEADER:
        if (headerPtr) {
            headerPtr = nullptr;
            if (fKind == Kind::Body && PageInRange() && absPageNum > 0)
                fOwner.PrintHeader();
        }
        break;
    case cENDFOOTER:
        headerPtr = nullptr;
        break;
    case cCLRHEADER:
        if (headerBuf)
            headerBuf->Clear();
        break;
    case cCLRFOOTER:
        if (footerBuf)
            footerBuf->Clear();
        break;
    case cSETPAGENUM:
        break;
    case cLOOP: {
        loopLevel = qMin(loopLevel + 1, MaxLoops);
        auto &l = loop[size_t(loopLevel)];
        l.condition = raw.left(30);
        l.index = 1;
        l.start = posAfter;
        l.buffer = curBuf;
        fOwner.LoopIteration();
        if (!EvalCondition(l.condition)) {
            --loopLevel;
            skipBlock = 1;
        }
        break;
    }
    case cENDLOOP: {
        if (loopLevel == 0)
            break;
        auto &l = loop[size_t(loopLevel)];
        ++l.index;
        fOwner.LoopIteration();
        bool reachable = false;
        for (TBuffer *b = curBuf; b; b = b->prevBuf)
            reachable = reachable || b == l.buffer;
        if (!reachable || !EvalCondition(l.condition)) {
            --loopLevel;
            break;
        }
        if (!newWord.isEmpty())
            PlaceWord(newWord);
        newWord.clear();
        wordDone = true;
        // ENDLOOP may stand in the rest of a word read again after a
        // variable: leave that text and jump in the loop's own buffer.
        while (curBuf != l.buffer) {
            TBuffer *done = curBuf;
            curBuf = curBuf->prevBuf;
            done->prevBuf = nullptr;
            done->Finished();
            if (done == &varBuf)
                skipBlock = skipBlockSave;
        }
        curBuf->Seek(l.start, true);
        break;
    }
    case cLEFTMAR:
        margins.left = ReadX(p.value(0), true);
        break;
    case cRIGHTMAR:
        margins.right = ReadX(p.value(0), true);
        break;
    case cCLRBUF:
        for (qsizetype k = 0; k + 2 < lineBuf.size(); ++k)
            if (lineBuf.at(k) == Code0) {
                FreeSlot(lineBuf.at(k + 2).unicode());
                k += 2;
            }
        ClearLine();
        break;
    case cCOLUMNS: {
        Columns.reset();
        const int count = ReadInt(p.value(0));
        if (count >= 2)
            Columns = std::make_unique<TPFColumns>(*this, qMin(count, 100), ReadX(p.value(1), false));
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- deferred commands

void TPrintFormat::ExecuteDeferred(int cmd, const QStringList &p, bool measuring)
{
    if (measuring && cmd != cFONT && cmd != cFONTNAME)
        return;
    if (!measuring && InRangeOnly(cmd) && !PageInRange())
        return;
    switch (cmd) {
    case cFONTNAME:
        if (!measuring && absPageNum == 0)
            BeginFirstPage();
        if (!p.value(0).trimmed().isEmpty())
            font.setFamily(ReportFontFamily(p.value(0)));
        break;
    case cFONT:
        if (!measuring && absPageNum == 0)
            BeginFirstPage();
        DoFont(p);
        break;
    case cBOX1:
    case cBOX2: {
        const QRect r = BoxRect(p, 0);
        const int shade = qBound(0, ReadInt(p.value(4)), 100);
        if (cmd == cBOX1) {
            DrawBox(r, shade, p.value(5), true);
        } else {
            DrawBox(r, 0, p.value(5), false);
            const int d = 2 * boxLinesW;
            DrawBox(r.adjusted(d, d, -d, -d), shade, p.value(5), true);
        }
        break;
    }
    case cSHADE:
        ShadeRect(BoxRect(p, 0), qBound(0, ReadInt(p.value(4)), 100));
        break;
    case cLINE: {
        const QRect r = BoxRect(p, 0);
        const int w = ReadX(p.value(4), false);
        canvas.save();
        QPen pen(fPenStyle.color, w != 0 ? w : 1, fPenStyle.style);
        canvas.setPen(pen);
        canvas.setBrush(QBrush(fPenStyle.color));
        canvas.drawLine(r.left(), r.top(), r.right(), r.bottom());
        canvas.restore();
        break;
    }
    case cCUSTOM: {
        QStringList q = p.mid(1);
        const QRect r = BoxRect(q, 0);
        canvas.save();
        fOwner.DoCustom(ReadInt(p.value(0)), r, p.value(5), canvas);
        canvas.restore();
        break;
    }
    case cXPOS:
        xPos = ReadX(p.value(0), true);
        break;
    case cYPOS:
        yPos = ReadY(p.value(0), true);
        break;
    case cNEWPAGE: {
        const int n = ReadInt(p.value(0));
        if (n == 0 || absPageNum < n)
            PageBreak(false);
        break;
    }
    case cPENSTYLE: {
        static const struct { const char *name; Qt::PenStyle style; } styles[] = {
            {"SOLID", Qt::SolidLine}, {"DASH", Qt::DashLine}, {"DOT", Qt::DotLine},
            {"DASHDOT", Qt::DashDotLine}, {"DASHDOTDOT", Qt::DashDotDotLine}};
        for (const auto &s : styles)
            if (p.value(0).trimmed() == QLatin1String(s.name))
                fPenStyle.style = s.style;
        fPenStyle.color = ReadColor(p.value(1).trimmed());
        break;
    }
    case cXADJUST:
        xAdjust = Units2PX(ReadInt(p.value(0)));
        break;
    case cYADJUST:
        yAdjust = Units2PX(ReadInt(p.value(0)));
        break;
    case cBRUSH: {
        static const struct { const char *name; Qt::BrushStyle style; } styles[] = {
            {"SOLID", Qt::SolidPattern}, {"CLEAR", Qt::NoBrush}, {"BDIAGONAL", Qt::BDiagPattern},
            {"FDIAGONAL", Qt::FDiagPattern}, {"CROSS", Qt::CrossPattern}, {"DIAGCROSS", Qt::DiagCrossPattern},
            {"HORIZONTAL", Qt::HorPattern}, {"VERTICAL", Qt::VerPattern}};
        for (const auto &s : styles)
            if (p.value(0).trimmed() == QLatin1String(s.name))
                FBrush.setStyle(s.style);
        FBrush.setColor(ReadColor(p.value(1).trimmed()));
        canvas.setBrush(FBrush);
        break;
    }
    default:
        break;
    }
}

QRect TPrintFormat::BoxRect(const QStringList &p, int from) const
{
    const int x1 = DevX(ReadX(p.value(from), true));
    const int y1 = DevY(ReadY(p.value(from + 1), true));
    const int x2 = DevX(ReadX(p.value(from + 2), true));
    const int y2 = DevY(ReadY(p.value(from + 3), true));
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

void TPrintFormat::ShadeRect(QRect r, int shade)
{
    const int grey = 255 - shade * 255 / 100;
    canvas.save();
    canvas.setPen(Qt::NoPen);
    // A colour given to a clear brush makes it solid.
    const Qt::BrushStyle style = FBrush.style() == Qt::NoBrush ? Qt::SolidPattern : FBrush.style();
    canvas.setBrush(QBrush(QColor(grey, grey, grey), style));
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.drawRect(QRectF(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top()));
    canvas.restore();
}

QPen TPrintFormat::BoxPen(int width) const
{
    QPen pen(fPenStyle.color, qMax(1, width), fPenStyle.style);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void TPrintFormat::DrawBox(QRect r, int shade, const QString &text, bool withShade)
{
    if (withShade && shade > 0)
        ShadeRect(r, shade);
    canvas.save();
    canvas.setPen(BoxPen(boxLinesW));
    canvas.setBrush(FBrush);
    canvas.drawRect(QRectF(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top()));
    canvas.restore();
    if (text.isEmpty())
        return;
    const QFontMetrics fm(font, canvas.device());
    const int boxWidth = r.right() - r.left();
    QString t = text;
    while (!t.isEmpty() && fm.horizontalAdvance(t) > boxWidth)
        t.chop(1);
    if (t.isEmpty())
        return;
    const int em = RoundEven(font.pointSizeF() * yPixelsPerInch / 72.0);
    const int height = fm.height();
    const int internalLeading = qMax(0, height - em);
    const int top = r.top(), bottom = r.bottom();
    const int baseline = bottom - fm.descent() - (bottom + internalLeading - top - boxLinesW - height) / 2;
    const int x = r.left() + (boxWidth - fm.horizontalAdvance(t)) / 2;
    ApplyFont();
    canvas.drawText(QPoint(x, baseline), t);
}

// ---------------------------------------------------------------- composition

int TPrintFormat::LineStart() const
{
    return margins.left + indent[paraLine == 1 ? 1 : 0];
}

int TPrintFormat::FirstBaseline() const
{
    if (Columns)
        return Columns->ColTop;
    return margins.top + RoundEven(font.pointSizeF() * yPixelsPerInch / 72.0);
}

bool TPrintFormat::LineEmpty() const
{
    return !IsVisibleLine(lineBuf);
}

void TPrintFormat::ClearLine()
{
    lineBuf.clear();
    xPos = LineStart();
    tabPos = 0;
    curSegSize = 0;
}

void TPrintFormat::TrimLineEnd()
{
    const int spaceW = QFontMetrics(font, canvas.device()).horizontalAdvance(QLatin1Char(' '));
    while (lineBuf.endsWith(QLatin1Char(' ')) && !(lineBuf.size() >= 3 && lineBuf.at(lineBuf.size() - 3) == Code0)) {
        lineBuf.chop(1);
        xPos -= spaceW;
        curSegSize -= spaceW;
    }
}

int TPrintFormat::MeasureWord(const QString &word)
{
    int width = 0;
    QString run;
    auto flush = [&]() {
        if (!run.isEmpty())
            width += QFontMetrics(font, canvas.device()).horizontalAdvance(run);
        run.clear();
    };
    for (qsizetype k = 0; k < word.size(); ++k) {
        if (word.at(k) == Code0) {
            flush();
            if (k + 2 < word.size()) {
                const int cmd = word.at(k + 1).unicode();
                const int slot = word.at(k + 2).unicode();
                if (cmd == cFONT || cmd == cFONTNAME)
                    ExecuteDeferred(cmd, SplitParams(slot ? cmdParams[size_t(slot)] : QString(), cmd), true);
            }
            k += 2;
            continue;
        }
        run += word.at(k);
    }
    flush();
    return width;
}

void TPrintFormat::PlaceWord(const QString &w)
{
    if (w.isEmpty())
        return;
    const bool lineEnd = w == QLatin1String("\r\n");
    if (w == QLatin1String("\f") || (lineEnd && (!wordWrap || eop || lineBuf.isEmpty() || lastWasLineEnd))) {
        if (w == QLatin1String("\f"))
            lineBuf += QLatin1Char('\f');
        else if (wordWrap)
            TrimLineEnd();
        PrintLine(true, false);
        paraLine = 1;
        eop = false;
        xPos = LineStart();
        lastWasLineEnd = lineEnd;
        return;
    }
    if (w == QLatin1String("\t")) {
        lastWasLineEnd = false;
        if (tabPos >= MaxTabs)
            return;
        if (tabPos > 0)
            tabs[size_t(tabPos - 1)].segWidth = curSegSize;
        ++tabPos;
        if (tabPos <= tabCount) {
            const TTabStop &t = tabs[size_t(tabPos - 1)];
            if (t.align == QLatin1Char('L'))
                xPos = t.relative ? xPos + t.pos : qMax(margins.left + t.pos, xPos);
        }
        lineBuf += QLatin1Char('\t');
        curSegSize = 0;
        return;
    }
    QString word = w;
    if (lineEnd) {
        // A line end inside a wrapped paragraph is a space.
        lastWasLineEnd = true;
        if (!IsVisibleLine(lineBuf))
            return;
        word = QStringLiteral(" ");
    } else {
        lastWasLineEnd = false;
    }
    const QFont fontBefore = font;
    const QColor colorBefore = fontColor;
    int width = MeasureWord(word);
    if (wordWrap && IsVisibleLine(lineBuf) && xPos + width > PageWidth() - margins.right) {
        font = fontBefore;
        fontColor = colorBefore;
        TrimLineEnd();
        const QString visible = LineText();
        const int spaces = int(visible.count(QLatin1Char(' ')));
        const int spaceW = QFontMetrics(font, canvas.device()).horizontalAdvance(QLatin1Char(' '));
        spaceSize = double(PageWidth() - margins.right - xPos) / qMax(1, spaces) + spaceW;
        PrintLine(true, justify);
        while (word.startsWith(QLatin1Char(' ')))
            word.remove(0, 1);
        ++paraLine;
        xPos = LineStart();
        if (word.isEmpty())
            return;
        width = MeasureWord(word);
    }
    lineBuf += word;
    if (lineBuf.size() > MaxLineChars)
        throw EReportError(QStringLiteral("The report template makes a line longer than %L1 characters; printing stopped.")
                               .arg(MaxLineChars));
    xPos += width;
    curSegSize += width;
}

void TPrintFormat::BeginFirstPage()
{
    if (absPageNum > 0)
        return;
    if (fKind == Kind::Body && fOwner.PrintRange().from == 1)
        fOwner.PrintHeader();
    absPageNum = 1;
    yPos = FirstBaseline();
    xPos = LineStart();
}

void TPrintFormat::DrawRun(const QString &run, int limitRight)
{
    if (run.isEmpty())
        return;
    const QFontMetrics fm(font, canvas.device());
    QString t = run;
    int w = fm.horizontalAdvance(t);
    if (limitRight != INT_MAX) {
        while (!t.isEmpty() && xPos + w > limitRight) {
            t.chop(1);
            w = fm.horizontalAdvance(t);
        }
    }
    if (!t.isEmpty() && PageInRange()) {
        ApplyFont();
        canvas.drawText(QPoint(DevX(xPos), DevY(yPos)), t);
    }
    xPos += w;
}

void TPrintFormat::PrintLine(bool advance, bool justified)
{
    if (absPageNum == 0) {
        const int keep = xPos;
        BeginFirstPage();
        xPos = keep;
    }
    const int composedEnd = xPos;
    font = saveFont;
    fontColor = saveFontColor;
    if (tabPos > 0)
        tabs[size_t(tabPos - 1)].segWidth = curSegSize;
    const QChar a = align.toUpper();
    const int pw = PageWidth();
    if (a == QLatin1Char('C'))
        xPos = margins.left + (pw - margins.right - composedEnd) / 2;
    else if (a == QLatin1Char('R'))
        xPos = margins.left + pw - margins.right - composedEnd;
    else
        xPos = LineStart();

    const QString line = lineBuf;
    QString run;
    int limitRight = INT_MAX;
    int tabIdx = 0;
    double carry = 0;
    for (qsizetype k = 0; k < line.size(); ++k) {
        const QChar c = line.at(k);
        if (c == Code0) {
            DrawRun(run, limitRight);
            run.clear();
            if (k + 2 < line.size()) {
                const int cmd = line.at(k + 1).unicode();
                const int slot = line.at(k + 2).unicode();
                const QString raw = slot ? cmdParams[size_t(slot)] : QString();
                FreeSlot(slot);
                if (cmd >= 0 && cmd < CommandCount)
                    ExecuteDeferred(cmd, SplitParams(raw, cmd), false);
            }
            k += 2;
            continue;
        }
        if (c == QLatin1Char('\t')) {
            DrawRun(run, limitRight);
            run.clear();
            ++tabIdx;
            limitRight = INT_MAX;
            if (tabIdx <= tabCount) {
                const TTabStop &t = tabs[size_t(tabIdx - 1)];
                if (a == QLatin1Char('L') || t.relative) {
                    int seg = t.segWidth;
                    const bool cut = t.limit > 0 && seg > t.limit;
                    if (cut)
                        seg = t.limit;
                    if (t.align == QLatin1Char('C'))
                        xPos = (t.relative ? xPos : margins.left) + t.pos - seg / 2;
                    else if (t.align == QLatin1Char('R'))
                        xPos = (t.relative ? xPos : margins.left) + t.pos - seg;
                    else
                        xPos = (t.relative ? xPos : margins.left) + t.pos;
                    if (cut)
                        limitRight = xPos + seg;
                }
            }
            continue;
        }
        if (c == QLatin1Char('\f')) {
            DrawRun(run, limitRight);
            run.clear();
            PageBreak(false);
            continue;
        }
        if (c == QLatin1Char(' ') && justified) {
            DrawRun(run, limitRight);
            run.clear();
            carry += spaceSize;
            const int whole = int(carry);
            xPos += whole;
            carry -= whole;
            continue;
        }
        run += c;
    }
    DrawRun(run, limitRight);

    if (advance) {
        if (!(LineEmpty() && skipBlankLine)) {
            yPos += lnsp;
            TMargins m{Px2Units(margins.left), Py2Units(margins.top), Px2Units(margins.right), Py2Units(margins.bottom)};
            const TMargins m0 = m;
            int y = Py2Units(yPos), i1 = Px2Units(indent[0]), i2 = Px2Units(indent[1]);
            const int y0 = y, i10 = i1, i20 = i2;
            fOwner.DoNewLine(y, i1, i2, m);
            if (y != y0)
                yPos = Units2PY(y);
            if (i1 != i10)
                indent[0] = Units2PX(i1);
            if (i2 != i20)
                indent[1] = Units2PX(i2);
            if (m.left != m0.left)
                margins.left = Units2PX(m.left);
            if (m.top != m0.top)
                margins.top = Units2PY(m.top);
            if (m.right != m0.right)
                margins.right = Units2PX(m.right);
            if (m.bottom != m0.bottom)
                margins.bottom = Units2PY(m.bottom);
        }
        skipBlankLine = false;
        if (margins.bottom > 0 && yPos > PageHeight() - margins.bottom) {
            PageBreak(true);
            skipBlankLine = true;
        }
    }
    ClearLine();
    saveFont = font;
    saveFontColor = fontColor;
}

void TPrintFormat::PageBreak(bool mayContinueInColumn)
{
    if (fKind != Kind::Body || absPageNum == 0)
        return;
    if (mayContinueInColumn && Columns) {
        Columns->TakeColumn();
        return;
    }
    fOwner.PrintFooter();
    fOwner.DoNewPage();
    const TPrintRange &r = fOwner.PrintRange();
    if (r.contains(pageNum) && pageNum < r.to)
        NewDevicePage();
    ++pageNum;
    fOwner.PageStatus(pageNum);
    fOwner.PrintHeader();
    ++absPageNum;
    // Columns take their top from here (TPFColumns::TakeColumn).
    yPos = margins.top + RoundEven(font.pointSizeF() * yPixelsPerInch / 72.0);
    xPos = LineStart();
}
