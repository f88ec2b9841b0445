/*
 * Builds one output line at a time for a formatter whose state it shares through f, and prints
 * that line through act. PlaceWord appends words to f.lineBuf and advances f.xPos by their
 * measured width. It calls PrintLine when a line is full, ends or breaks a page. PrintLine then
 * replays the buffer: it draws runs of text, resolves tab stops, runs inline commands and spreads
 * justified spaces. It finishes by moving down through AdvanceLine, where the owner may adjust
 * position, indents and margins. Widths come from Advance, a cache keyed by font and text that is
 * emptied whenever the device resolution changes.
 */
#include "report/linecomposer.h"

#include "report/formatstate.h"
#include "report/printtokens.h"

#include <QFontMetrics>
#include <QPainter>

#include <climits>

TLineComposer::TLineComposer(TFormatState &state, TFormatActions &actions) : f(state), act(actions) {}

int TLineComposer::FirstBaseline() const
{
    if (f.Columns)
        return f.Columns->ColTop;
    // The font size in points becomes pixels at the device's vertical resolution: 12 pt at 600 dpi
    // gives 100 pixels below the top margin.
    return f.margins.top + RoundEven(f.font.pointSizeF() * f.yPixelsPerInch / 72.0);
}

bool TLineComposer::LineEmpty() const
{
    return !IsVisibleLine(f.lineBuf);
}

void TLineComposer::ClearLine()
{
    f.lineBuf.clear();
    f.xPos = f.LineStart();
    f.tabPos = 0;
    // curSegSize is the width of the text since the last tab, used to align that segment later.
    f.curSegSize = 0;
}

void TLineComposer::TrimLineEnd()
{
    QString &lineBuf = f.lineBuf;
    const int spaceW = Advance(QStringLiteral(" "));
    // A space whose third-last character is Code0 is the second argument of an inline command, not
    // a blank, so trimming stops there.
    while (lineBuf.endsWith(QLatin1Char(' ')) && !(lineBuf.size() >= 3 && lineBuf.at(lineBuf.size() - 3) == Code0)) {
        lineBuf.chop(1);
        f.xPos -= spaceW;
        f.curSegSize -= spaceW;
    }
}

int TLineComposer::Advance(const QString &text)
{
    // Widths depend on the font and the device's resolution only.
    QPaintDevice *device = f.canvas.device();
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    // Cached widths are dropped when the resolution changes, or when more than 64 fonts have
    // collected.
    if (dpiX != measuredDpiX_ || dpiY != measuredDpiY_ || advances_.size() > 64) {
        advances_.clear();
        measuredDpiX_ = dpiX;
        measuredDpiY_ = dpiY;
    }
    QHash<QString, int> &widths = advances_[f.font];
    if (const auto it = widths.constFind(text); it != widths.cend())
        return *it;
    const int w = QFontMetrics(f.font, device).horizontalAdvance(text);
    // Each font keeps at most 8192 texts. Past that its table starts again empty.
    if (widths.size() >= 8192)
        widths.clear();
    widths.insert(text, w);
    return w;
}

int TLineComposer::MeasureWord(const QString &word)
{
    int width = 0;
    QString run;
    auto flush = [&]() {
        if (!run.isEmpty())
            width += Advance(run);
        run.clear();
    };
    for (qsizetype k = 0; k < word.size(); ++k) {
        if (word.at(k) == Code0) {
            flush();
            if (k + 2 < word.size())
                act.RunInlineCode(word.at(k + 1).unicode(), word.at(k + 2).unicode(), true);
            k += 2;
            continue;
        }
        run += word.at(k);
    }
    flush();
    return width;
}

void TLineComposer::PlaceWord(const QString &w)
{
    if (w.isEmpty())
        return;
    const bool lineEnd = w == QLatin1String("\r\n");
    // A form feed always prints the line. A line end prints it only without word wrap, at the end
    // of a paragraph, on an empty line, or as the second line end in a row (a blank line inside
    // wrapped text).
    if (w == QLatin1String("\f") || (lineEnd && (!f.wordWrap || f.eop || f.lineBuf.isEmpty() || lastWasLineEnd))) {
        if (w == QLatin1String("\f"))
            f.lineBuf += QLatin1Char('\f');
        else if (f.wordWrap)
            TrimLineEnd();
        PrintLine(true, false);
        f.paraLine = 1;
        f.eop = false;
        f.xPos = f.LineStart();
        lastWasLineEnd = lineEnd;
        return;
    }
    if (w == QLatin1String("\t")) {
        lastWasLineEnd = false;
        if (f.tabPos >= TFormatState::MaxTabs)
            return;
        // The segment just closed records its width, so PrintLine can align it to its stop.
        if (f.tabPos > 0)
            f.tabs[size_t(f.tabPos - 1)].segWidth = f.curSegSize;
        ++f.tabPos;
        if (f.tabPos <= f.tabCount) {
            const TFormatState::TTabStop &t = f.tabs[size_t(f.tabPos - 1)];
            // Only left-aligned stops move x now. A relative stop adds to x; an absolute one never
            // moves x backwards. Centre and right stops are settled in PrintLine, once the
            // segment's width is known.
            if (t.align == QLatin1Char('L'))
                f.xPos = t.relative ? f.xPos + t.pos : qMax(f.margins.left + t.pos, f.xPos);
        }
        f.lineBuf += QLatin1Char('\t');
        f.curSegSize = 0;
        return;
    }
    QString word = w;
    if (lineEnd) {
        // A line end inside a wrapped paragraph is a space.
        lastWasLineEnd = true;
        if (!IsVisibleLine(f.lineBuf))
            return;
        word = QStringLiteral(" ");
    } else {
        lastWasLineEnd = false;
    }
    const QFont fontBefore = f.font;
    const QColor colorBefore = f.fontColor;
    int width = MeasureWord(word);
    // The word is wrapped only when the line already shows something, so a word wider than the
    // page still goes on its own line.
    if (f.wordWrap && IsVisibleLine(f.lineBuf) && f.xPos + width > act.PageWidth() - f.margins.right) {
        // Measuring may have run font commands inside the word. They are undone here because the
        // word moves to the next line and is measured again there.
        f.font = fontBefore;
        f.fontColor = colorBefore;
        TrimLineEnd();
        const QString visible = f.LineText();
        const int spaces = int(visible.count(QLatin1Char(' ')));
        const int spaceW = Advance(QStringLiteral(" "));
        // The gap left at the right is shared among the spaces. With page width 5000, right margin
        // 250, xPos 4600, 5 spaces and a 20-pixel space, each space becomes 30 + 20 = 50.
        f.spaceSize = double(act.PageWidth() - f.margins.right - f.xPos) / qMax(1, spaces) + spaceW;
        PrintLine(true, f.justify);
        while (word.startsWith(QLatin1Char(' ')))
            word.remove(0, 1);
        ++f.paraLine;
        f.xPos = f.LineStart();
        if (word.isEmpty())
            return;
        width = MeasureWord(word);
    }
    f.lineBuf += word;
    // Bounds the buffer so a runaway template ends with a message.
    if (f.lineBuf.size() > TFormatState::MaxLineChars)
        throw EReportError(QStringLiteral("The report template makes a line longer than %L1 characters; printing stopped.")
                               .arg(TFormatState::MaxLineChars));
    // The sum is formed in 64 bits before Coord takes it.
    f.xPos = TFormatState::Coord(qint64(f.xPos) + width);
    f.curSegSize = TFormatState::Coord(qint64(f.curSegSize) + width);
}

void TLineComposer::BeginFirstPage()
{
    if (f.absPageNum > 0)
        return;
    // The header comes before the first page only for the body, and only when printing starts at
    // page 1.
    if (f.kind() == TFormatKind::Body && f.owner().PrintRange().from == 1)
        f.owner().PrintHeader();
    f.absPageNum = 1;
    f.yPos = FirstBaseline();
    f.xPos = f.LineStart();
}

void TLineComposer::DrawRun(const QString &run, int limitRight)
{
    if (run.isEmpty())
        return;
    QString t = run;
    int w = Advance(t);
    if (limitRight != INT_MAX) {
        // When a tab stop limits the segment, characters are dropped from the end until the run
        // fits before limitRight.
        while (!t.isEmpty() && qint64(f.xPos) + w > limitRight) {
            t.chop(1);
            w = Advance(t);
        }
    }
    if (!t.isEmpty() && f.PageInRange()) {
        f.ApplyFont();
        // Outside the print range nothing is drawn, but x still advances below, so the layout
        // matches the printed pages.
        f.canvas.drawText(QPoint(f.DevX(f.xPos), f.DevY(f.yPos)), t);
    }
    f.xPos = TFormatState::Coord(qint64(f.xPos) + w);
}

void TLineComposer::PrintLine(bool advance, bool justified)
{
    if (f.absPageNum == 0) {
        // BeginFirstPage resets x, but the composed end is still needed for alignment.
        const int keep = f.xPos;
        BeginFirstPage();
        f.xPos = keep;
    }
    const int composedEnd = f.xPos;
    // The line is replayed from the font it started with, because its inline commands run again
    // while drawing.
    f.font = f.saveFont;
    f.fontColor = f.saveFontColor;
    if (f.tabPos > 0)
        f.tabs[size_t(f.tabPos - 1)].segWidth = f.curSegSize;
    const QChar a = f.align.toUpper();
    const int pw = act.PageWidth();
    const TMargins &margins = f.margins;
    if (a == QLatin1Char('C'))
        f.xPos = margins.left + (pw - margins.right - composedEnd) / 2;
    else if (a == QLatin1Char('R'))
        f.xPos = margins.left + pw - margins.right - composedEnd;
    else
        f.xPos = f.LineStart();

    const QString line = f.lineBuf;
    QString run;
    int limitRight = INT_MAX;
    int tabIdx = 0;
    double carry = 0;
    for (qsizetype k = 0; k < line.size(); ++k) {
        const QChar c = line.at(k);
        if (c == Code0) {
            DrawRun(run, limitRight);
            run.clear();
            if (k + 2 < line.size())
                act.RunInlineCode(line.at(k + 1).unicode(), line.at(k + 2).unicode(), false);
            k += 2;
            continue;
        }
        if (c == QLatin1Char('\t')) {
            DrawRun(run, limitRight);
            run.clear();
            ++tabIdx;
            limitRight = INT_MAX;
            if (tabIdx <= f.tabCount) {
                const TFormatState::TTabStop &t = f.tabs[size_t(tabIdx - 1)];
                // A stop is applied only on a left-aligned line or when it is relative. cut keeps
                // a segment wider than the stop's limit inside that limit.
                if (a == QLatin1Char('L') || t.relative) {
                    int seg = t.segWidth;
                    const bool cut = t.limit > 0 && seg > t.limit;
                    if (cut)
                        seg = t.limit;
                    const int from = t.relative ? f.xPos : f.margins.left;
                    if (t.align == QLatin1Char('C'))
                        f.xPos = from + t.pos - seg / 2;
                    else if (t.align == QLatin1Char('R'))
                        f.xPos = from + t.pos - seg;
                    else
                        f.xPos = from + t.pos;
                    if (cut)
                        limitRight = f.xPos + seg;
                }
            }
            continue;
        }
        if (c == QLatin1Char('\f')) {
            DrawRun(run, limitRight);
            run.clear();
            act.PageBreak(false);
            continue;
        }
        if (c == QLatin1Char(' ') && justified) {
            DrawRun(run, limitRight);
            run.clear();
            // Fractions carry over so the total spread stays exact. With spaceSize 50.4 the gaps
            // are 50, 50, 51 and the carry is then 0.2.
            carry += f.spaceSize;
            const int whole = int(carry);
            f.xPos = TFormatState::Coord(qint64(f.xPos) + whole);
            carry -= whole;
            continue;
        }
        run += c;
    }
    DrawRun(run, limitRight);

    if (advance) {
        // After a page break the first blank line is skipped once, so a new page does not start
        // with an empty line.
        if (!(LineEmpty() && f.skipBlankLine))
            AdvanceLine();
        f.skipBlankLine = false;
        // A bottom margin of 0 turns off automatic page breaks.
        if (f.margins.bottom > 0 && f.yPos > act.PageHeight() - f.margins.bottom) {
            act.PageBreak(true);
            f.skipBlankLine = true;
        }
    }
    ClearLine();
    // The font at the end of this line is where the next line starts.
    f.saveFont = f.font;
    f.saveFontColor = f.fontColor;
}

void TLineComposer::AdvanceLine()
{
    f.yPos = TFormatState::Coord(qint64(f.yPos) + f.lnsp);
    TMargins &margins = f.margins;
    // The handler works in report units, so the positions are converted from pixels and only
    // changed values are converted back.
    TMargins m{f.Px2Units(margins.left), f.Py2Units(margins.top), f.Px2Units(margins.right), f.Py2Units(margins.bottom)};
    const TMargins m0 = m;
    int y = f.Py2Units(f.yPos), i1 = f.Px2Units(f.indent[0]), i2 = f.Px2Units(f.indent[1]);
    const int y0 = y, i10 = i1, i20 = i2;
    f.owner().DoNewLine(y, i1, i2, m);
    // Only what the handler changed is converted back, so nothing drifts by rounding.
    if (y != y0)
        f.yPos = f.Units2PY(y);
    if (i1 != i10)
        f.indent[0] = f.Units2PX(i1);
    if (i2 != i20)
        f.indent[1] = f.Units2PX(i2);
    if (m.left != m0.left)
        margins.left = f.Units2PX(m.left);
    if (m.top != m0.top)
        margins.top = f.Units2PY(m.top);
    if (m.right != m0.right)
        margins.right = f.Units2PX(m.right);
    if (m.bottom != m0.bottom)
        margins.bottom = f.Units2PY(m.bottom);
}
