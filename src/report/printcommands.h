#pragma once

#include <QColor>
#include <QPen>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

class TFormatActions;
class TFormatState;
class TLineComposer;
class TPrintTokenizer;

// The template commands, in the order of their numbers in inline codes.
enum TPrintCommand : int {
    cFONTNAME, cFONT, cMARGINS, cLNSP, cALIGN, cBAR, cTABS, cBOX1, cBOX2, cLINE,
    cIF, cELSEIF, cENDIF, cUNITSPERINCH, cBOXLINESWIDTH, cSHADE, cJUSTIFY, cXPOS, cYPOS, cWRAP,
    cINDENT, cEOP, cPAGENUM, cNEWPAGE, cHEADER, cENDHEADER, cFOOTER, cENDFOOTER, cCLRHEADER, cCLRFOOTER,
    cTOTPAGES, cSETPAGENUM, cLOOP, cENDLOOP, cADDTABS, cCUSTOM, cLEFTMAR, cRIGHTMAR, cCLRBUF, cPENSTYLE,
    cXADJUST, cYADJUST, cBRUSH, cASCII, cCOLUMNS
};

// One command as called: its parameters, split and upper-cased as the
// command wants them, and for commands run while reading, the raw text and
// the buffer position after the word.
struct TCommandCall
{
    int cmd = 0;
    QStringList p;
    QString raw;
    qint64 posAfter = 0;
    bool measuring = false;
};

// Runs the commands of one formatter. A command either runs while its word
// is read (state, flow, headers) or is stored in the line as an inline code
// and runs when the line is printed (fonts, drawing, positions), because
// only then is known where on the page it stands.
class TPrintCommands
{
public:
    static constexpr int Count = 45;
    static constexpr int ParamSlots = 255;

    TPrintCommands(TFormatState &state, TFormatActions &actions, TLineComposer &composer, TPrintTokenizer &tokens);
    TPrintCommands(const TPrintCommands &) = delete;
    TPrintCommands &operator=(const TPrintCommands &) = delete;

    // The command of an upper-case name, or -1.
    static int Index(const QString &name);
    static const char *Name(int cmd);
    static bool RunsAtOnce(int cmd);
    // Drawing commands act only on pages being printed.
    static bool InRangeOnly(int cmd);
    // Inside a skipped block only nesting counts.
    static void Skip(int cmd, int &skipBlock);

    void ExecuteAtOnce(int cmd, const QString &raw, qint64 posAfter);
    // The inline code of a command run later; its parameters are kept in a slot.
    QString Defer(int cmd, const QString &raw);
    // Runs an inline code of a printed line and frees its slot. While
    // measuring only font changes run and the slot is kept.
    void RunCode(int cmd, int slot, bool measuring);
    // Frees the slots of the inline codes in line.
    void FreeCodes(const QString &line);

    // Parameter readers, in the formatter's units and position.
    static int ReadInt(const QString &s);
    int ReadX(const QString &s, bool rel) const;
    int ReadY(const QString &s, bool rel) const;
    static QColor ReadColor(const QString &s);

private:
    using Handler = void (TPrintCommands::*)(const TCommandCall &);
    struct TSpec
    {
        const char *name;
        bool atOnce;        // runs while its word is read
        bool inRangeOnly;   // draws: only on pages being printed
        int keepCase;       // parameter kept as written: AllParams, NoParam or its index
        bool rawParams;     // takes its parameter text unsplit (a condition)
        Handler run;
    };
    static constexpr int AllParams = -1;
    static constexpr int NoParam = -2;
    static const TSpec Specs[Count];

    QStringList SplitParams(const QString &raw, int cmd);
    QString ResolveParamVariables(const QString &raw);
    int StoreParams(const QString &raw);
    void FreeSlot(int slot);
    void ExecuteDeferred(const TCommandCall &call);
    bool EvalCondition(const QString &cond);
    QRect BoxRect(const QStringList &p, int from) const;
    void DrawBox(QRect r, int shade, const QString &text, bool withShade);
    QPen BoxPen(int width) const;
    void ChangeUnits(int newUnits);
    void SetTabs(const QStringList &p, bool add);

    // Commands run while reading.
    void Margins(const TCommandCall &c);
    void Lnsp(const TCommandCall &c);
    void Align(const TCommandCall &c);
    void Bar(const TCommandCall &c);
    void Tabs(const TCommandCall &c);
    void AddTabs(const TCommandCall &c);
    void If(const TCommandCall &c);
    void ElseIf(const TCommandCall &c);
    void UnitsPerInch(const TCommandCall &c);
    void BoxLinesWidth(const TCommandCall &c);
    void Justify(const TCommandCall &c);
    void Wrap(const TCommandCall &c);
    void Indent(const TCommandCall &c);
    void Eop(const TCommandCall &c);
    void PageNum(const TCommandCall &c);
    void TotPages(const TCommandCall &c);
    void Ascii(const TCommandCall &c);
    void Header(const TCommandCall &c);
    void Footer(const TCommandCall &c);
    void EndHeader(const TCommandCall &c);
    void EndFooter(const TCommandCall &c);
    void ClrHeader(const TCommandCall &c);
    void ClrFooter(const TCommandCall &c);
    void Loop(const TCommandCall &c);
    void EndLoop(const TCommandCall &c);
    void LeftMar(const TCommandCall &c);
    void RightMar(const TCommandCall &c);
    void ClrBuf(const TCommandCall &c);
    void Columns(const TCommandCall &c);
    // Commands run when their line is printed.
    void FontName(const TCommandCall &c);
    void Font(const TCommandCall &c);
    void Box(const TCommandCall &c);
    void Shade(const TCommandCall &c);
    void Line(const TCommandCall &c);
    void Custom(const TCommandCall &c);
    void XPos(const TCommandCall &c);
    void YPos(const TCommandCall &c);
    void NewPage(const TCommandCall &c);
    void PenStyle(const TCommandCall &c);
    void XAdjust(const TCommandCall &c);
    void YAdjust(const TCommandCall &c);
    void Brush(const TCommandCall &c);

    TFormatState &f;
    TFormatActions &act;
    TLineComposer &composer;
    TPrintTokenizer &tokens;
    std::array<QString, ParamSlots + 1> cmdParams;
    std::array<bool, ParamSlots + 1> slotUsed{};
};
