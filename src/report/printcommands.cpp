/*
 * Interprets the brace commands of a report template for one formatter. Each command's row in
 * Specs gives its name, whether it runs as soon as its word is read or is turned by Defer into a
 * three-character inline code (Code0, command number, parameter slot), whether it acts only on
 * pages in the print range, which parameter keeps its case, and its handler. An inline code
 * travels inside the line until RunCode executes it at print time. Deferred parameters have their
 * variables resolved at once and are then held in one of 255 numbered slots, which RunCode or
 * FreeCodes releases. All handlers read and change the shared TFormatState and reach the page
 * through the composer, the tokenizer and the actions interface.
 */
#include "report/printcommands.h"

#include "base/textutil.h"
#include "report/fonts.h"
#include "report/formatstate.h"
#include "report/linecomposer.h"
#include "report/printtokens.h"

#include <QFontMetrics>
#include <QPainter>

// Rows are indexed by TPrintCommand, so their order must match the enum exactly. A null handler
// (ENDIF, SETPAGENUM) means the command does nothing when run, though ENDIF still counts in Skip.
// keepCase 5 on BOX1, BOX2 and CUSTOM leaves the sixth parameter, the box text, as written.
const TPrintCommands::TSpec TPrintCommands::Specs[Count] = {
    // name            at once inRange keepCase   raw     handler
    {"FONTNAME",       false,  false,  AllParams, false, &TPrintCommands::FontName},
    {"FONT",           false,  false,  NoParam,   false, &TPrintCommands::Font},
    {"MARGINS",        true,   false,  NoParam,   false, &TPrintCommands::Margins},
    {"LNSP",           true,   false,  NoParam,   false, &TPrintCommands::Lnsp},
    {"ALIGN",          true,   false,  NoParam,   false, &TPrintCommands::Align},
    {"|",              true,   false,  NoParam,   false, &TPrintCommands::Bar},
    {"TABS",           true,   false,  NoParam,   false, &TPrintCommands::Tabs},
    {"BOX1",           false,  true,   5,         false, &TPrintCommands::Box},
    {"BOX2",           false,  true,   5,         false, &TPrintCommands::Box},
    {"LINE",           false,  true,   NoParam,   false, &TPrintCommands::Line},
    {"IF",             true,   false,  NoParam,   true,  &TPrintCommands::If},
    {"ELSEIF",         true,   false,  NoParam,   false, &TPrintCommands::ElseIf},
    {"ENDIF",          true,   false,  NoParam,   false, nullptr},
    {"UNITSPERINCH",   true,   false,  NoParam,   false, &TPrintCommands::UnitsPerInch},
    {"BOXLINESWIDTH",  true,   false,  NoParam,   false, &TPrintCommands::BoxLinesWidth},
    {"SHADE",          false,  true,   NoParam,   false, &TPrintCommands::Shade},
    {"JUSTIFY",        true,   false,  NoParam,   false, &TPrintCommands::Justify},
    {"XPOS",           false,  false,  NoParam,   false, &TPrintCommands::XPos},
    {"YPOS",           false,  false,  NoParam,   false, &TPrintCommands::YPos},
    {"WRAP",           true,   false,  NoParam,   false, &TPrintCommands::Wrap},
    {"INDENT",         true,   false,  NoParam,   false, &TPrintCommands::Indent},
    {"EOP",            true,   false,  NoParam,   false, &TPrintCommands::Eop},
    {"PAGENUM",        true,   true,   NoParam,   false, &TPrintCommands::PageNum},
    {"NEWPAGE",        false,  false,  NoParam,   false, &TPrintCommands::NewPage},
    {"HEADER",         true,   false,  NoParam,   false, &TPrintCommands::Header},
    {"ENDHEADER",      true,   false,  NoParam,   false, &TPrintCommands::EndHeader},
    {"FOOTER",         true,   false,  NoParam,   false, &TPrintCommands::Footer},
    {"ENDFOOTER",      true,   false,  NoParam,   false, &TPrintCommands::EndFooter},
    {"CLRHEADER",      true,   false,  NoParam,   false, &TPrintCommands::ClrHeader},
    {"CLRFOOTER",      true,   false,  NoParam,   false, &TPrintCommands::ClrFooter},
    {"TOTPAGES",       true,   true,   NoParam,   false, &TPrintCommands::TotPages},
    {"SETPAGENUM",     true,   false,  NoParam,   false, nullptr},
    {"LOOP",           true,   false,  NoParam,   true,  &TPrintCommands::Loop},
    {"ENDLOOP",        true,   false,  NoParam,   false, &TPrintCommands::EndLoop},
    {"ADDTABS",        true,   false,  NoParam,   false, &TPrintCommands::AddTabs},
    {"CUSTOM",         false,  true,   5,         false, &TPrintCommands::Custom},
    {"LEFTMAR",        true,   false,  NoParam,   false, &TPrintCommands::LeftMar},
    {"RIGHTMAR",       true,   false,  NoParam,   false, &TPrintCommands::RightMar},
    {"CLRBUF",         true,   false,  NoParam,   false, &TPrintCommands::ClrBuf},
    {"PENSTYLE",       false,  false,  NoParam,   false, &TPrintCommands::PenStyle},
    {"XADJUST",        false,  false,  NoParam,   false, &TPrintCommands::XAdjust},
    {"YADJUST",        false,  false,  NoParam,   false, &TPrintCommands::YAdjust},
    {"BRUSH",          false,  false,  NoParam,   false, &TPrintCommands::Brush},
    {"ASCII",          true,   true,   NoParam,   false, &TPrintCommands::Ascii},
    {"COLUMNS",        true,   false,  NoParam,   false, &TPrintCommands::Columns},
};

TPrintCommands::TPrintCommands(TFormatState &state, TFormatActions &actions, TLineComposer &composer_,
                               TPrintTokenizer &tokens_)
    : f(state), act(actions), composer(composer_), tokens(tokens_)
{
}

int TPrintCommands::Index(const QString &name)
{
    // Linear, case-sensitive search; ProcessCommand passes the name already upper-cased.
    for (int k = 0; k < Count; ++k)
        if (name == QLatin1String(Specs[k].name))
            return k;
    return -1;
}

const char *TPrintCommands::Name(int cmd)
{
    // Name, RunsAtOnce and InRangeOnly index Specs without checking, so cmd must lie in
    // 0..Count-1.
    return Specs[cmd].name;
}

bool TPrintCommands::RunsAtOnce(int cmd)
{
    return Specs[cmd].atOnce;
}

bool TPrintCommands::InRangeOnly(int cmd)
{
    return Specs[cmd].inRangeOnly;
}

void TPrintCommands::Skip(int cmd, int &skipBlock)
{
    // skipBlock is the nesting depth of skipped blocks, and 0 means reading resumes. Example: a
    // false IF sets it to 1, a nested LOOP raises it to 2, its ENDLOOP drops it to 1, and then an
    // ELSEIF at depth 1 or the outer ENDIF brings it to 0. An ELSEIF inside a nested block leaves
    // the depth alone.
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
}

// ---------------------------------------------------------------- parameters

QStringList TPrintCommands::SplitParams(const QString &raw, int cmd)
{
    // Each part is trimmed unless quoted, and an unquoted part of the form <ref> is replaced by
    // the variable's value. Every part is then upper-cased except the one keepCase names, or none
    // when keepCase is AllParams. Example: for BOX1 the part at index 5 keeps its case, while the
    // four coordinates and the shade are upper-cased.
    const QList<TRawParam> parts = TPrintTokenizer::SplitParams(raw);
    QStringList out;
    for (int k = 0; k < parts.size(); ++k) {
        const TRawParam &part = parts[k];
        QString p = part.quoted ? part.text : part.text.trimmed();
        if (!part.quoted && p.startsWith(QLatin1Char('<')) && p.size() > 1)
            p = f.CallVariable(TPrintTokenizer::RefAfterBracket(p));
        const int keep = Specs[cmd].keepCase;
        out << ((keep == AllParams || keep == k) ? p : p.toUpper());
    }
    return out;
}

QString TPrintCommands::ResolveParamVariables(const QString &raw)
{
    // Variables in the parameters of a deferred command are read now, while
    // loop indexes and positions are those of the place they stand in.
    QStringList parts = TPrintTokenizer::SplitTopLevel(raw);
    for (QString &part : parts) {
        const QString t = part.trimmed();
        if (!t.startsWith(QLatin1Char('<')) || t.size() < 2)
            continue;
        QString value = f.CallVariable(TPrintTokenizer::RefAfterBracket(t));
        // Each value is wrapped in quotes with inner quotes doubled, so SplitParams later sees a
        // quoted part that it neither trims nor looks up again. Example: a value A"B becomes
        // "A""B".
        value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        part = QLatin1Char('"') + value + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(','));
}

// Slots are numbered 1..ParamSlots because 0 is reserved for a command without parameters; the
// first free slot from 1 up is taken.
int TPrintCommands::StoreParams(const QString &raw)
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

void TPrintCommands::FreeSlot(int slot)
{
    if (slot > 0 && slot <= ParamSlots) {
        slotUsed[size_t(slot)] = false;
        cmdParams[size_t(slot)].clear();
    }
}

// Each inline code is three characters with its slot in the third. The k + 2 bound keeps at(k + 2)
// inside the string, and the code is skipped after its slot is freed.
void TPrintCommands::FreeCodes(const QString &line)
{
    for (qsizetype k = 0; k + 2 < line.size(); ++k)
        if (line.at(k) == Code0) {
            FreeSlot(line.at(k + 2).unicode());
            k += 2;
        }
}

int TPrintCommands::ReadInt(const QString &s)
{
    // Results outside ±1,000,000,000 are clamped so the value fits an int.
    const qint64 v = TextToInteger(s);
    return int(qBound(qint64(-1000000000), v, qint64(1000000000)));
}

int TPrintCommands::ReadX(const QString &s, bool rel) const
{
    const QString t = s.trimmed();
    const int px = f.Units2PX(ReadInt(t));
    // Only a leading sign makes the value relative, and only when rel is set: "+50" and "-50"
    // offset the current xPos, while "50" is an absolute position. The sum is widened to 64 bits
    // before Coord is applied.
    const bool relative = rel && (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')));
    return relative ? TFormatState::Coord(qint64(f.xPos) + px) : px;
}

int TPrintCommands::ReadY(const QString &s, bool rel) const
{
    const QString t = s.trimmed();
    const int py = f.Units2PY(ReadInt(t));
    const bool relative = rel && (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')));
    return relative ? TFormatState::Coord(qint64(f.yPos) + py) : py;
}

QColor TPrintCommands::ReadColor(const QString &s)
{
    // '$' introduces a hexadecimal value whose lowest byte is red, then green, then blue:
    // "$0000FF" gives red 255, green 0, blue 0. A malformed number gives black.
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
    // Names must match in upper case exactly, as SplitParams delivers them. An unknown name,
    // including an empty parameter, gives black.
    for (const auto &n : names)
        if (s == QLatin1String(n.name))
            return QColor(n.r, n.g, n.b);
    return Qt::black;
}

bool TPrintCommands::EvalCondition(const QString &cond)
{
    // Optional angle brackets are stripped, so both "<ref>" and "ref" work. Only a value reading F
    // after trimming and upper-casing is false; any other value, empty included, counts as true.
    QString ref = cond.trimmed();
    if (ref.startsWith(QLatin1Char('<')))
        ref.remove(0, 1);
    if (ref.endsWith(QLatin1Char('>')))
        ref.chop(1);
    return f.CallVariable(ref).trimmed().toUpper() != QLatin1String("F");
}

// ---------------------------------------------------------------- dispatch

void TPrintCommands::ExecuteAtOnce(int cmd, const QString &raw, qint64 posAfter)
{
    TCommandCall call;
    call.cmd = cmd;
    call.raw = raw;
    call.posAfter = posAfter;
    // IF and LOOP take their raw text as the condition and get no split list.
    if (!Specs[cmd].rawParams)
        call.p = SplitParams(raw, cmd);
    if (Specs[cmd].run)
        (this->*Specs[cmd].run)(call);
}

QString TPrintCommands::Defer(int cmd, const QString &raw)
{
    // An empty parameter text stores nothing and uses slot 0. If every slot is taken, StoreParams
    // also returns 0, and the command later runs with no parameters.
    const int slot = raw.isEmpty() ? 0 : StoreParams(ResolveParamVariables(raw));
    QString code;
    code += QChar(Code0);
    code += QChar(ushort(cmd));
    code += QChar(ushort(slot));
    return code;
}

void TPrintCommands::RunCode(int cmd, int slot, bool measuring)
{
    // Measuring runs only font changes, which alter text widths, and leaves the slot in place for
    // the real print run.
    if (measuring) {
        if (cmd != cFONT && cmd != cFONTNAME)
            return;
        TCommandCall call;
        call.cmd = cmd;
        call.measuring = true;
        call.p = SplitParams(slot ? cmdParams[size_t(slot)] : QString(), cmd);
        ExecuteDeferred(call);
        return;
    }
    const QString raw = slot ? cmdParams[size_t(slot)] : QString();
    // The slot is freed before the handler runs, so its parameter text is copied into raw first.
    FreeSlot(slot);
    if (cmd < 0 || cmd >= Count)
        return;
    TCommandCall call;
    call.cmd = cmd;
    call.p = SplitParams(raw, cmd);
    ExecuteDeferred(call);
}

void TPrintCommands::ExecuteDeferred(const TCommandCall &call)
{
    // Outside the print range only drawing commands are dropped, so commands that change state
    // keep their effect across pages that are not printed.
    if (!call.measuring && InRangeOnly(call.cmd) && !f.PageInRange())
        return;
    if (Specs[call.cmd].run)
        (this->*Specs[call.cmd].run)(call);
}

// ---------------------------------------------------------------- run while reading

void TPrintCommands::Margins(const TCommandCall &c)
{
    // Each margin may be relative to the current position. Afterwards the position is reset to the
    // start of a line at the top margin.
    f.margins.left = ReadX(c.p.value(0), true);
    f.margins.top = ReadY(c.p.value(1), true);
    f.margins.right = ReadX(c.p.value(2), true);
    f.margins.bottom = ReadY(c.p.value(3), true);
    f.xPos = f.LineStart();
    f.yPos = f.margins.top;
}

void TPrintCommands::Lnsp(const TCommandCall &c)
{
    f.lnsp = ReadY(c.p.value(0), true);
}

void TPrintCommands::Align(const TCommandCall &c)
{
    // Any other value leaves the alignment unchanged.
    const QString a = c.p.value(0).trimmed();
    if (a == QLatin1String("C") || a == QLatin1String("L") || a == QLatin1String("R"))
        f.align = a.at(0);
}

void TPrintCommands::Bar(const TCommandCall &)
{
    // The line end after it: the next template line continues this one.
    tokens.SkipLineEnd();
}

void TPrintCommands::SetTabs(const QStringList &p, bool add)
{
    // A single empty parameter leaves the stops untouched, even for TABS.
    if (p.size() == 1 && p.first().isEmpty())
        return;
    // TABS starts over, while ADDTABS appends after the existing stops. Stops past MaxTabs are
    // dropped.
    if (!add)
        f.tabCount = 0;
    for (const QString &param : p) {
        if (f.tabCount >= TFormatState::MaxTabs)
            break;
        // Each entry is [C|L|R][+|-]pos[:limit]. Example: "R+200:50" gives a right-aligned stop,
        // marked relative, at Units2PX(200) with limit Units2PX(50). A leading '-' is only
        // removed, and an entry without a colon gets limit 0.
        QString t = param.trimmed();
        TFormatState::TTabStop stop;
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
        stop.pos = f.Units2PX(ReadInt(colon < 0 ? t : t.left(colon)));
        stop.limit = colon < 0 ? 0 : f.Units2PX(ReadInt(t.mid(colon + 1)));
        f.tabs[size_t(f.tabCount++)] = stop;
    }
}

void TPrintCommands::Tabs(const TCommandCall &c)
{
    SetTabs(c.p, false);
}

void TPrintCommands::AddTabs(const TCommandCall &c)
{
    SetTabs(c.p, true);
}

void TPrintCommands::If(const TCommandCall &c)
{
    // A false condition starts skipping at depth 1, and Skip then tracks nesting until the
    // matching ELSEIF or ENDIF.
    if (!EvalCondition(c.raw))
        f.skipBlock = 1;
}

void TPrintCommands::ElseIf(const TCommandCall &)
{
    // Reaching ELSEIF while not skipping means the branch before it ran, so everything up to ENDIF
    // is skipped.
    f.skipBlock = 1;
}

// Example: at 300 dpi and 300 units per inch, a 300 px margin is 300 units; after switching to 600
// units per inch it becomes 300 × 300 / 600 = 150 px. All MaxTabs stops are converted, whether
// used or not. Zero, negative or unchanged values do nothing.
void TPrintCommands::ChangeUnits(int newUnits)
{
    // Stored values keep their number of units, now counted in the new unit.
    if (newUnits <= 0 || newUnits == f.unitsPerInch)
        return;
    auto cx = [&](int &px) { const int u = f.Px2Units(px); px = RoundEven(double(u) * f.xPixelsPerInch / newUnits); };
    auto cy = [&](int &py) { const int u = f.Py2Units(py); py = RoundEven(double(u) * f.yPixelsPerInch / newUnits); };
    cx(f.margins.left);
    cx(f.margins.right);
    cy(f.margins.top);
    cy(f.margins.bottom);
    cy(f.lnsp);
    cx(f.indent[0]);
    cx(f.indent[1]);
    cx(f.boxLinesW);
    cx(f.curSegSize);
    cx(f.xPos);
    cy(f.yPos);
    for (auto &t : f.tabs) {
        cx(t.pos);
        cx(t.limit);
        cx(t.segWidth);
    }
    // The new rate is stored last because Px2Units and Py2Units above must still divide by the old
    // one.
    f.unitsPerInch = newUnits;
}

void TPrintCommands::UnitsPerInch(const TCommandCall &c)
{
    ChangeUnits(ReadInt(c.p.value(0)));
}

void TPrintCommands::BoxLinesWidth(const TCommandCall &c)
{
    f.boxLinesW = ReadX(c.p.value(0), true);
}

void TPrintCommands::Justify(const TCommandCall &c)
{
    // Justifying needs wrapping, so ON also turns wrapping on. Any other value switches
    // justification off but leaves wrapping as it is.
    f.justify = c.p.value(0).trimmed() == QLatin1String("ON");
    if (f.justify)
        f.wordWrap = true;
}

void TPrintCommands::Wrap(const TCommandCall &c)
{
    // Turning wrapping off also ends justification, which keeps the rule that justify implies
    // wordWrap.
    f.wordWrap = c.p.value(0).trimmed() == QLatin1String("ON");
    if (!f.wordWrap)
        f.justify = false;
}

void TPrintCommands::Indent(const TCommandCall &c)
{
    f.indent[0] = ReadX(c.p.value(0), true);
    f.indent[1] = ReadY(c.p.value(1), true);
    // LineStart uses indent[1] when paraLine is 1 and indent[0] otherwise, so xPos is recomputed
    // at once.
    f.xPos = f.LineStart();
}

void TPrintCommands::Eop(const TCommandCall &)
{
    f.eop = true;
}

void TPrintCommands::PageNum(const TCommandCall &)
{
    // Page numbers, total pages and ASCII characters go into the word being built, not straight
    // into the line.
    f.newWord += QString::number(f.pageNum);
}

void TPrintCommands::TotPages(const TCommandCall &)
{
    f.newWord += QString::number(f.totPages);
}

void TPrintCommands::Ascii(const TCommandCall &c)
{
    const int code = ReadInt(c.p.value(0));
    // Codes outside 1..0xFFFF add nothing.
    if (code > 0 && code < 0x10000)
        f.newWord += QChar(ushort(code));
}

void TPrintCommands::Header(const TCommandCall &)
{
    // Recording begins only in a body formatter that has a header buffer. headerPtr then makes
    // ProcessWord and ProcessCommand append template text to the buffer instead of running it.
    if (f.kind() == TFormatKind::Body && f.headerBuf) {
        f.headerBuf->Clear();
        f.headerPtr = f.headerBuf;
    }
}

void TPrintCommands::Footer(const TCommandCall &)
{
    if (f.kind() == TFormatKind::Body && f.footerBuf) {
        f.footerBuf->Clear();
        // Footers record through the same headerPtr, so either ENDHEADER or ENDFOOTER ends either
        // recording.
        f.headerPtr = f.footerBuf;
    }
}

void TPrintCommands::EndHeader(const TCommandCall &)
{
    if (f.headerPtr) {
        f.headerPtr = nullptr;
        // A header recorded on a page in range, once the first page has begun, is printed right
        // away so that it applies to the current page.
        if (f.kind() == TFormatKind::Body && f.PageInRange() && f.absPageNum > 0)
            f.owner().PrintHeader();
    }
}

void TPrintCommands::EndFooter(const TCommandCall &)
{
    f.headerPtr = nullptr;
}

void TPrintCommands::ClrHeader(const TCommandCall &)
{
    if (f.headerBuf)
        f.headerBuf->Clear();
}

void TPrintCommands::ClrFooter(const TCommandCall &)
{
    if (f.footerBuf)
        f.footerBuf->Clear();
}

void TPrintCommands::Loop(const TCommandCall &c)
{
    // Nesting is capped at MaxLoops, so a deeper LOOP reuses the top entry. l.start is the buffer
    // position just after the LOOP command, where each iteration resumes.
    f.loopLevel = qMin(f.loopLevel + 1, TFormatState::MaxLoops);
    auto &l = f.loop[size_t(f.loopLevel)];
    l.condition = c.raw.left(30);
    l.index = 1;
    l.start = c.posAfter;
    l.buffer = tokens.Current();
    f.owner().LoopIteration();
    // The condition is evaluated after the level and index are set, so variables in it see this
    // loop at index 1. A false first test pops the level and skips to ENDLOOP, whose Skip call
    // undoes the depth of 1.
    if (!EvalCondition(l.condition)) {
        --f.loopLevel;
        f.skipBlock = 1;
    }
}

void TPrintCommands::EndLoop(const TCommandCall &)
{
    // An ENDLOOP without a LOOP is ignored.
    if (f.loopLevel == 0)
        return;
    auto &l = f.loop[size_t(f.loopLevel)];
    ++l.index;
    f.owner().LoopIteration();
    // The loop ends when its buffer can no longer be reached from the tokenizer's current text, or
    // when the condition, evaluated with the raised index, is false.
    if (!tokens.Reaches(l.buffer) || !EvalCondition(l.condition)) {
        --f.loopLevel;
        return;
    }
    // Before jumping back, the word built so far is placed and wordDone is set. ProcessWord then
    // neither reads the rest of this word nor places it a second time.
    if (!f.newWord.isEmpty())
        composer.PlaceWord(f.newWord);
    f.newWord.clear();
    f.wordDone = true;
    // ENDLOOP may stand in the rest of a word read again after a
    // variable: leave that text and jump in the loop's own buffer.
    tokens.UnwindTo(l.buffer);
    l.buffer->Seek(l.start, true);
}

void TPrintCommands::LeftMar(const TCommandCall &c)
{
    f.margins.left = ReadX(c.p.value(0), true);
}

void TPrintCommands::RightMar(const TCommandCall &c)
{
    f.margins.right = ReadX(c.p.value(0), true);
}

void TPrintCommands::ClrBuf(const TCommandCall &)
{
    // The slots of the codes about to be discarded are released first, because otherwise only
    // running a code frees its slot.
    FreeCodes(f.lineBuf);
    composer.ClearLine();
}

void TPrintCommands::Columns(const TCommandCall &c)
{
    // Any previous layout is destroyed first, which restores the page margins. Fewer than two
    // columns leaves none, more than 100 are capped, and the gap is always absolute.
    f.Columns.reset();
    const int count = ReadInt(c.p.value(0));
    if (count >= 2)
        f.Columns = std::make_unique<TPFColumns>(f, act, qMin(count, 100), ReadX(c.p.value(1), false));
}

// ---------------------------------------------------------------- run when printed

void TPrintCommands::FontName(const TCommandCall &c)
{
    // A font change at print time before the first page has begun starts that page first.
    if (!c.measuring && f.absPageNum == 0)
        composer.BeginFirstPage();
    // An empty name keeps the current family.
    if (!c.p.value(0).trimmed().isEmpty())
        f.font.setFamily(ReportFontFamily(c.p.value(0)));
}

void TPrintCommands::Font(const TCommandCall &c)
{
    if (!c.measuring && f.absPageNum == 0)
        composer.BeginFirstPage();
    const QString style = c.p.value(0);
    // A leading + or - turns only the listed attributes on or off; without it, the listed
    // attributes are set and all others are cleared. Example: "+B12" turns bold on and sets 12 pt
    // while keeping italic, and "I" gives italic with bold, underline and strike-out off.
    QChar mode = QLatin1Char('=');
    if (style.startsWith(QLatin1Char('+')) || style.startsWith(QLatin1Char('-')))
        mode = style.at(0);
    QString digits;
    bool b = false, it = false, u = false, s = false;
    for (const QChar ch : style) {
        if (ch.isDigit())
            digits += ch;
        else if (ch == QLatin1Char('B'))
            b = true;
        else if (ch == QLatin1Char('I'))
            it = true;
        else if (ch == QLatin1Char('U'))
            u = true;
        else if (ch == QLatin1Char('S'))
            s = true;
    }
    QFont &font = f.font;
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
    // Digits anywhere in the style form the size; only the first four count, and the result is
    // clamped to 1..1000 pt.
    if (!digits.isEmpty()) {
        const int size = qBound(1, digits.left(4).toInt(), 1000);
        font.setPointSizeF(size);
    }
    // The colour is set on every FONT, so a missing second parameter resets it to black.
    f.fontColor = ReadColor(c.p.value(1));
}

void TPrintCommands::Box(const TCommandCall &c)
{
    // Parameters 0..3 are the corners, 4 is the shade in percent and 5 is the text.
    const QRect r = BoxRect(c.p, 0);
    const int shade = qBound(0, ReadInt(c.p.value(4)), 100);
    // BOX2 draws an unshaded outer frame and a shaded inner box, inset by twice the line width on
    // every side, and passes the text to both.
    if (c.cmd == cBOX1) {
        DrawBox(r, shade, c.p.value(5), true);
    } else {
        DrawBox(r, 0, c.p.value(5), false);
        const int d = 2 * f.boxLinesW;
        DrawBox(r.adjusted(d, d, -d, -d), shade, c.p.value(5), true);
    }
}

void TPrintCommands::Shade(const TCommandCall &c)
{
    f.ShadeRect(BoxRect(c.p, 0), qBound(0, ReadInt(c.p.value(4)), 100));
}

void TPrintCommands::Line(const TCommandCall &c)
{
    const QRect r = BoxRect(c.p, 0);
    // The width is an absolute length, and 0 draws a 1-pixel line.
    const int w = ReadX(c.p.value(4), false);
    QPainter &canvas = f.canvas;
    // Painter state is saved and restored so the line's pen and brush do not carry over into later
    // drawing.
    canvas.save();
    QPen pen(f.fPenStyle.color, w != 0 ? w : 1, f.fPenStyle.style);
    canvas.setPen(pen);
    canvas.setBrush(QBrush(f.fPenStyle.color));
    canvas.drawLine(r.left(), r.top(), r.right(), r.bottom());
    canvas.restore();
}

void TPrintCommands::Custom(const TCommandCall &c)
{
    // Parameter 0 selects the custom drawing passed to DoCustom, 1..4 form the rectangle and 5 is
    // the text. The canvas is saved around the owner's call so its settings do not persist.
    QStringList q = c.p.mid(1);
    const QRect r = BoxRect(q, 0);
    f.canvas.save();
    f.owner().DoCustom(ReadInt(c.p.value(0)), r, c.p.value(5), f.canvas);
    f.canvas.restore();
}

void TPrintCommands::XPos(const TCommandCall &c)
{
    f.xPos = ReadX(c.p.value(0), true);
}

void TPrintCommands::YPos(const TCommandCall &c)
{
    f.yPos = ReadY(c.p.value(0), true);
}

void TPrintCommands::NewPage(const TCommandCall &c)
{
    // NEWPAGE(0) always breaks; NEWPAGE(n) breaks only while absPageNum is below n. For example,
    // on absolute page 2 NEWPAGE(3) breaks, and on page 3 it does not. The false argument forces a
    // real page even inside columns.
    const int n = ReadInt(c.p.value(0));
    if (n == 0 || f.absPageNum < n)
        act.PageBreak(false);
}

void TPrintCommands::PenStyle(const TCommandCall &c)
{
    static const struct { const char *name; Qt::PenStyle style; } styles[] = {
        {"SOLID", Qt::SolidLine}, {"DASH", Qt::DashLine}, {"DOT", Qt::DotLine},
        {"DASHDOT", Qt::DashDotLine}, {"DASHDOTDOT", Qt::DashDotDotLine}};
    // An unknown style name keeps the current style, but the colour is reset every time, to black
    // if none is given.
    for (const auto &s : styles)
        if (c.p.value(0).trimmed() == QLatin1String(s.name))
            f.fPenStyle.style = s.style;
    f.fPenStyle.color = ReadColor(c.p.value(1).trimmed());
}

void TPrintCommands::XAdjust(const TCommandCall &c)
{
    // The adjustment is absolute, and DevX adds it to every device x coordinate.
    f.xAdjust = f.Units2PX(ReadInt(c.p.value(0)));
}

void TPrintCommands::YAdjust(const TCommandCall &c)
{
    f.yAdjust = f.Units2PX(ReadInt(c.p.value(0)));
}

void TPrintCommands::Brush(const TCommandCall &c)
{
    static const struct { const char *name; Qt::BrushStyle style; } styles[] = {
        {"SOLID", Qt::SolidPattern}, {"CLEAR", Qt::NoBrush}, {"BDIAGONAL", Qt::BDiagPattern},
        {"FDIAGONAL", Qt::FDiagPattern}, {"CROSS", Qt::CrossPattern}, {"DIAGCROSS", Qt::DiagCrossPattern},
        {"HORIZONTAL", Qt::HorPattern}, {"VERTICAL", Qt::VerPattern}};
    for (const auto &s : styles)
        if (c.p.value(0).trimmed() == QLatin1String(s.name))
            f.FBrush.setStyle(s.style);
    f.FBrush.setColor(ReadColor(c.p.value(1).trimmed()));
    // Unlike the pen, the brush is set on the canvas at once and stays there; DrawBox fills boxes
    // with it.
    f.canvas.setBrush(f.FBrush);
}

// ---------------------------------------------------------------- boxes

QRect TPrintCommands::BoxRect(const QStringList &p, int from) const
{
    // Corners may be relative to the current position and are mapped to device pixels through DevX
    // and DevY.
    const int x1 = f.DevX(ReadX(p.value(from), true));
    const int y1 = f.DevY(ReadY(p.value(from + 1), true));
    const int x2 = f.DevX(ReadX(p.value(from + 2), true));
    const int y2 = f.DevY(ReadY(p.value(from + 3), true));
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

QPen TPrintCommands::BoxPen(int width) const
{
    // A zero width still draws a 1-pixel line, and mitred joins give square corners.
    QPen pen(f.fPenStyle.color, qMax(1, width), f.fPenStyle.style);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void TPrintCommands::DrawBox(QRect r, int shade, const QString &text, bool withShade)
{
    QPainter &canvas = f.canvas;
    // Shading is painted first so the frame is drawn over it.
    if (withShade && shade > 0)
        f.ShadeRect(r, shade);
    canvas.save();
    canvas.setPen(BoxPen(f.boxLinesW));
    canvas.setBrush(f.FBrush);
    canvas.drawRect(QRectF(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top()));
    canvas.restore();
    if (text.isEmpty())
        return;
    const QFontMetrics fm(f.font, canvas.device());
    const int boxWidth = r.right() - r.left();
    QString t = text;
    // Text too wide for the box is cut one character at a time from its end. If nothing fits, no
    // text is drawn.
    while (!t.isEmpty() && fm.horizontalAdvance(t) > boxWidth)
        t.chop(1);
    if (t.isEmpty())
        return;
    const int em = RoundEven(f.font.pointSizeF() * f.yPixelsPerInch / 72.0);
    const int height = fm.height();
    const int internalLeading = qMax(0, height - em);
    const int top = r.top(), bottom = r.bottom();
    // Example: top 100, bottom 200, line width 2, height 40, em 36 (leading 4), descent 8 gives
    // 200 − 8 − (200 + 4 − 100 − 2 − 40) / 2 = 161.
    const int baseline = bottom - fm.descent() - (bottom + internalLeading - top - f.boxLinesW - height) / 2;
    const int x = r.left() + (boxWidth - fm.horizontalAdvance(t)) / 2;
    // The painter was restored above, so the report font and colour must be set again before
    // drawing.
    f.ApplyFont();
    canvas.drawText(QPoint(x, baseline), t);
}
