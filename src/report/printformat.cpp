/*
 * Holds a formatter's layout state and reads template buffers word by word into lines and pages.
 * RunBuffer takes words from the tokenizer, and ProcessWord splits each one into literal text,
 * variable references and brace commands, building newWord until the composer places it. A
 * variable's value is pushed back together with the rest of its word and read again, with skipping
 * suspended meanwhile; commands go to TPrintCommands, which runs them at once or turns them into
 * inline codes. While headerPtr is set, text is recorded into a header or footer buffer instead.
 * PageBreak and TPFColumns move output to a new page or column, and the unit helpers convert
 * template units to pixels and device coordinates.
 */
#include "report/printformat.h"

#include "report/fonts.h"

#include <QPainter>
#include <QPen>

#include <climits>
#include <cmath>

// std::nearbyint follows the current rounding mode, by default rounding to nearest with halves to
// even (2.5 gives 2, 3.5 gives 4). Results beyond the int range saturate.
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

// ---------------------------------------------------------------- columns

TPFColumns::TPFColumns(TFormatState &owner, TFormatActions &actions, int count, int space)
    : Margins(owner.margins), ColCount(count), ColSpace(space), Owner(owner), Actions(actions)
{
    // Every column but the last is followed by one gap.
    const qint64 usable = qint64(actions.PageWidth()) - Margins.left - Margins.right - qint64(ColSpace) * (ColCount - 1);
    // Example: page width 2400, margins of 300 each and 3 columns with a gap of 60 give (2400 −
    // 600 − 120) / 3 = 560.
    ColWidth = TFormatState::Coord(RoundEven(double(usable) / ColCount));
    ColTop = owner.yPos;
    TakeColumn();
}

TPFColumns::~TPFColumns()
{
    // The page margins saved at construction are put back when the columns end.
    Owner.margins = Margins;
}

void TPFColumns::TakeColumn()
{
    // After the last column, the next page starts again at column 0 with the page margins
    // restored. PageBreak(false) avoids re-entering this method, and the new yPos becomes every
    // column's top.
    if (ColIdx >= ColCount) {
        ColIdx = 0;
        ++PageCount;
        Owner.margins = Margins;
        Actions.PageBreak(false);
        ColTop = Owner.yPos;
    }
    // The right margin is measured from the page's right edge. Using the numbers above, column 1
    // gets left 300 + 620 = 920 and right 2400 − 920 − 560 = 920.
    Owner.margins.left = TFormatState::Coord(Margins.left + (qint64(ColWidth) + ColSpace) * ColIdx);
    Owner.margins.right = TFormatState::Coord(qint64(Actions.PageWidth()) - Owner.margins.left - ColWidth);
    Owner.yPos = ColTop;
    // ColIdx counts the columns taken, so after this it names the next one.
    ++ColIdx;
    Owner.xPos = Owner.LineStart();
}

// ---------------------------------------------------------------- set-up

TFormatState::TFormatState(TPrintFormatOwner &owner, QPainter &canvas_, TFormatKind kind)
    : canvas(canvas_), fOwner(owner), fKind(kind)
{
}

TFormatState::~TFormatState() = default;

TPrintFormat::TPrintFormat(TPrintFormatOwner &owner, QPainter &canvas_, Kind kind)
    : TFormatState(owner, canvas_, kind)
{
    // A variable's text is read outside any skipped block; then the skip goes on.
    tokens.VariableTextDone = [this] { skipBlock = skipBlockSave; };
    font = MakeReportFont(QStringLiteral("Times New Roman"), 10);
    saveFont = font;
    SetResolution(300, 300);
}

TPrintFormat::~TPrintFormat() = default;

void TPrintFormat::RunInlineCode(int cmd, int slot, bool measuring)
{
    commands.RunCode(cmd, slot, measuring);
}

void TPrintFormat::SetResolution(int xppi, int yppi)
{
    // Resolutions below 1 are raised to 1 because every unit conversion divides by them. Line
    // spacing, margins and box line width are then reset from fixed unit values at the new
    // resolution.
    xPixelsPerInch = qMax(1, xppi);
    yPixelsPerInch = qMax(1, yppi);
    lnsp = Units2PY(50);
    margins = {Units2PX(300), Units2PY(300), Units2PX(300), Units2PY(300)};
    boxLinesW = Units2PX(5);
    xPos = LineStart();
}

int TFormatState::Units2PX(double u) const
{
    const int px = RoundEven(qBound(-double(MaxCoord), u * xPixelsPerInch / unitsPerInch, double(MaxCoord)));
    // Values are clamped to ±MaxCoord, and a positive length never rounds to 0 pixels. For
    // example, 1 unit at 1000 units per inch and 300 dpi is 0.3 px, which gives 1.
    return (u > 0 && px == 0) ? 1 : px;
}

int TFormatState::Units2PY(double u) const
{
    const int px = RoundEven(qBound(-double(MaxCoord), u * yPixelsPerInch / unitsPerInch, double(MaxCoord)));
    return (u > 0 && px == 0) ? 1 : px;
}

int TFormatState::Px2Units(int px) const
{
    return RoundEven(double(px) * unitsPerInch / xPixelsPerInch);
}

int TFormatState::Py2Units(int py) const
{
    return RoundEven(double(py) * unitsPerInch / yPixelsPerInch);
}

int TFormatState::DevX(int x) const
{
    // Removes leftWaste and adds xAdjust, the owner's global adjustment and the origin. DevY does
    // the same and adds pageOffset.
    return x - leftWaste + xAdjust + owner().GlobalAdjust().x() + origin.x();
}

int TFormatState::DevY(int y) const
{
    return y - topWaste + yAdjust + owner().GlobalAdjust().y() + origin.y() + pageOffset;
}

bool TFormatState::PageInRange() const
{
    // The check uses pageNum, not absPageNum.
    return owner().PrintRange().contains(pageNum);
}

QString TFormatState::LineText() const
{
    return StripCodes(lineBuf);
}

void TFormatState::ApplyFont()
{
    canvas.setFont(font);
    canvas.setPen(QPen(fontColor));
}

// ---------------------------------------------------------------- reading

void TPrintFormat::RunBuffer(TBuffer &buffer)
{
    tokens.Start(buffer);
    composer.ClearLine();
    canvas.setBackgroundMode(Qt::TransparentMode);
    QString word;
    // Reading stops after the last page of the print range or at the end of the words. The owner's
    // abort flag is checked after every word.
    while (absPageNum <= owner().PrintRange().to && tokens.GetWord(word)) {
        ProcessWord(word);
        if (owner().Aborted())
            throw EPrintAborted();
    }
    // A partial last line is printed, with its end trimmed first when wrapping.
    if (!lineBuf.isEmpty()) {
        if (wordWrap)
            composer.TrimLineEnd();
        composer.PrintLine(false, false);
    }
    if (kind() == Kind::Body && absPageNum > 0)
        owner().PrintFooter();
    tokens.Finish();
}

void TPrintFormat::PrintHeaderFooterBuffer(TVariableBuffer &buffer)
{
    // Recorded buffers are replayed on every page, so each run starts from the beginning.
    buffer.Rewind();
    RunBuffer(buffer);
}

TVariable TFormatState::ParseVariable(const QString &ref) const
{
    TVariable v = TPrintTokenizer::ParseVariable(ref);
    v.pageNum = quint16(pageNum);
    v.loopLevel = loopLevel;
    // Loop indexes beyond the current level are zeroed, and positions are given in template units.
    for (int k = 1; k <= MaxLoops; ++k)
        v.loopIdx[size_t(k)] = k <= loopLevel ? loop[size_t(k)].index : 0;
    v.xPos = Px2Units(xPos);
    v.yPos = Py2Units(yPos);
    return v;
}

QString TFormatState::CallVariable(const QString &ref)
{
    TVariable v = ParseVariable(ref);
    QByteArray buf8;
    QString value = owner().GetVariable(v, buf8);
    // Each byte returned in buf8 is appended as one character, with the byte value as its code
    // point.
    for (char c : std::as_const(buf8))
        value += QChar(static_cast<unsigned char>(c));
    return value;
}

void TPrintFormat::PushVariableText(const QString &text)
{
    // Skipping is suspended only when the tokenizer accepts the text; VariableTextDone restores
    // the saved depth afterwards.
    if (tokens.PushText(text)) {
        skipBlockSave = skipBlock;
        skipBlock = 0;
    }
}

void TPrintFormat::AddLiteral(const QString &text, const QString &recorded)
{
    if (skipBlock > 0)
        return;
    // While recording, the escaped form is stored, such as "<<" for a literal '<', so replaying
    // the buffer reads the same text.
    if (headerPtr)
        headerPtr->Append(recorded);
    else
        newWord += text;
}

void TPrintFormat::ProcessWord(const QString &w)
{
    // Line ends, tabs and form feeds arrive as whole words and go straight to the composer or the
    // recording.
    if (w == QLatin1String("\r\n") || w == QLatin1String("\t") || w == QLatin1String("\f")) {
        if (skipBlock > 0)
            return;
        if (headerPtr) {
            headerPtr->Append(w);
            return;
        }
        composer.PlaceWord(w);
        return;
    }
    newWord.clear();
    wordDone = false;
    const qsizetype n = w.size();
    qsizetype i = 0;
    while (i < n && !wordDone) {
        const QChar c = w.at(i);
        if (c == Code0) {
            // An inline code is copied whole, all three characters.
            AddLiteral(w.mid(i, 3), w.mid(i, 3));
            i += 3;
            continue;
        }
        if ((c == QLatin1Char('<') || c == QLatin1Char('{')) && i + 1 < n && w.at(i + 1) == c) {
            // Doubled, the character stands for itself.
            AddLiteral(QString(c), QString(2, c));
            i += 2;
            continue;
        }
        if (c == QLatin1Char('<')) {
            // In text produced by a variable, '<' stays literal so values are not expanded a
            // second time.
            if (tokens.WordFromVariable()) {
                AddLiteral(QStringLiteral("<"), QStringLiteral("<<"));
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
            // The value replaces the reference and the combined text is read again as a new word,
            // so nothing is placed now.
            const QString value = CallVariable(ref);
            // The text before the variable is read again: keep its braces literal.
            QString before = newWord;
            before.replace(QLatin1Char('{'), QStringLiteral("{{"));
            PushVariableText(before + value + (i < n ? w.mid(i) : QString()));
            return;
        }
        if (c == QLatin1Char('{')) {
            const qsizetype j = TPrintTokenizer::CommandEnd(w, i + 1);
            const QString cmdText = w.mid(i + 1, j - i - 1);
            i = qMin(j + 1, n);
            // i now points past the closing brace; ProcessCommand adds it to the word start to
            // give the position where a LOOP resumes.
            ProcessCommand(cmdText, i);
            continue;
        }
        AddLiteral(QString(c), QString(c));
        ++i;
    }
    // Text built before a skip or a recording began still belongs to the page.
    if (!wordDone)
        composer.PlaceWord(newWord);
}

void TPrintFormat::ProcessCommand(const QString &cmdText, qsizetype posInWord)
{
    TCommandText command = TPrintTokenizer::SplitCommand(cmdText);
    // The command name may itself be a variable reference, which is resolved only when the command
    // will actually run.
    if (command.name.startsWith(QLatin1Char('<')) && skipBlock == 0 && !headerPtr)
        command.name = CallVariable(TPrintTokenizer::RefAfterBracket(command.name)).trimmed();
    const int cmd = TPrintCommands::Index(command.name.toUpper());
    if (cmd < 0) {
        // Unknown names are kept as text.
        AddLiteral(QLatin1Char('{') + cmdText, QLatin1Char('{') + cmdText + QLatin1Char('}'));
        return;
    }
    if (skipBlock > 0) {
        TPrintCommands::Skip(cmd, skipBlock);
        return;
    }
    // While recording, commands are stored under their table name with their parameters. ENDHEADER
    // and ENDFOOTER must still run, because only they clear headerPtr.
    if (headerPtr && cmd != cENDHEADER && cmd != cENDFOOTER) {
        QString rec = QLatin1Char('{') + QLatin1String(TPrintCommands::Name(cmd));
        if (!command.params.isEmpty())
            rec += QLatin1Char('(') + command.params + QLatin1Char(')');
        headerPtr->Append(rec + QLatin1Char('}'));
        return;
    }
    if (TPrintCommands::RunsAtOnce(cmd)) {
        if (TPrintCommands::InRangeOnly(cmd) && !PageInRange())
            return;
        commands.ExecuteAtOnce(cmd, command.params, tokens.WordStart() + posInWord);
        return;
    }
    // A deferred command's code joins the word, so it lands in the line at the word's place.
    newWord += commands.Defer(cmd, command.params);
}

int TFormatState::LineStart() const
{
    return margins.left + indent[paraLine == 1 ? 1 : 0];
}

// ---------------------------------------------------------------- pages

void TFormatState::ShadeRect(QRect r, int shade)
{
    // Shade 0 gives white (255) and 100 gives black (0); 50 gives 255 − 127 = 128 through integer
    // division.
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

void TPrintFormat::PageBreak(bool mayContinueInColumn)
{
    // Only a body formatter that has begun its first page breaks pages. With columns, a break that
    // may continue moves to the next column instead.
    if (kind() != Kind::Body || absPageNum == 0)
        return;
    if (mayContinueInColumn && Columns) {
        Columns->TakeColumn();
        return;
    }
    owner().PrintFooter();
    owner().DoNewPage();
    const TPrintRange &r = owner().PrintRange();
    // A device page is added only for a page inside the range and before its last page, so no
    // blank page follows the final one.
    if (r.contains(pageNum) && pageNum < r.to)
        NewDevicePage();
    ++pageNum;
    owner().PageStatus(pageNum);
    owner().PrintHeader();
    ++absPageNum;
    // Columns take their top from here (TPFColumns::TakeColumn).
    yPos = margins.top + RoundEven(font.pointSizeF() * yPixelsPerInch / 72.0);
    xPos = LineStart();
}
