#pragma once

#include "report/buffers.h"
#include "report/formatstate.h"
#include "report/linecomposer.h"
#include "report/printcommands.h"
#include "report/printtokens.h"
#include "report/rpttypes.h"

// The template interpreter and typesetter of one report run: the body, the
// page header or the page footer. Positions are device pixels. It reads
// words (TPrintTokenizer), runs their commands (TPrintCommands) and composes
// and prints lines (TLineComposer), all on the state they share
// (TFormatState).
class TPrintFormat : public TFormatState, public TFormatActions
{
public:
    using Kind = TFormatKind;
    static constexpr int ParamSlots = TPrintCommands::ParamSlots;
    static constexpr int CommandCount = TPrintCommands::Count;

    TPrintFormat(TPrintFormatOwner &owner, QPainter &canvas, Kind kind);
    ~TPrintFormat() override;

    // Device operations.
    virtual void NewDevicePage() = 0;
    // Reads buffer to its end, composing and printing; prints what is left
    // in the line and the page footer.
    virtual void RunBuffer(TBuffer &buffer);
    void PrintHeaderFooterBuffer(TVariableBuffer &buffer);

    void PageBreak(bool mayContinueInColumn) override;
    void RunInlineCode(int cmd, int slot, bool measuring) override;

protected:
    // Lets device classes fix the resolution after construction.
    void SetResolution(int xppi, int yppi);

private:
    // One word: text, variables and commands; built text goes to the line.
    void ProcessWord(const QString &w);
    // A {command} of a word; posInWord is where the word goes on after it.
    void ProcessCommand(const QString &cmdText, qsizetype posInWord);
    // Plain text of a word, or recorded as written into a header or footer.
    void AddLiteral(const QString &text, const QString &recorded);
    void PushVariableText(const QString &text);

    TPrintTokenizer tokens;
    TLineComposer composer{*this, *this};
    TPrintCommands commands{*this, *this, composer, tokens};
};
