#pragma once

#include "report/buffers.h"
#include "report/linecomposer.h"
#include "report/printcommands.h"
#include "report/printtokens.h"
#include "report/rpttypes.h"

#include <QBrush>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

class QPainter;
class TPrintFormat;

// What a formatter asks of the report run it belongs to.
class TPrintFormatOwner
{
public:
    virtual ~TPrintFormatOwner() = default;
    // The value of a variable; buf8 may receive 8-bit text placed after it.
    virtual QString GetVariable(TVariable &v, QByteArray &buf8) = 0;
    virtual void DoNewPage() = 0;
    // Positions in report units; changed values are taken back.
    virtual void DoNewLine(int &yPos, int &indent1, int &indent2, TMargins &margins) = 0;
    virtual void DoCustom(int id, const QRect &bounds, const QString &text, QPainter &canvas) = 0;
    virtual void PrintHeader() = 0;
    virtual void PrintFooter() = 0;
    virtual void PageStatus(int page) = 0;
    // Checked after every word; true ends the run with EPrintAborted.
    virtual bool Aborted() = 0;
    // The report processor's global adjustment, in pixels.
    virtual QPoint GlobalAdjust() const = 0;
    virtual const TPrintRange &PrintRange() const = 0;
    // Counts loop iterations of the whole run, so a template whose loop
    // condition never turns false cannot hang the program.
    virtual void LoopIteration() = 0;
    // A page break of a PDF run begins a new 8.5 x 11 inch PDF page.
    virtual void NewPdfPage() = 0;
};

// COLUMNS: the text runs down one column after the other.
class TPFColumns
{
public:
    TPFColumns(TPrintFormat &owner, int count, int space);
    ~TPFColumns();
    TPFColumns(const TPFColumns &) = delete;
    TPFColumns &operator=(const TPFColumns &) = delete;

    // Moves to the next column, breaking the page when all are used.
    void TakeColumn();

    TMargins Margins;
    int ColTop = 0;
    int ColCount = 0;
    int ColSpace = 0;
    int ColWidth = 0;
    int ColIdx = 0;
    int PageCount = 0;
    TPrintFormat &Owner;
};

// The template interpreter and typesetter of one report run: the body, the
// page header or the page footer. Positions are device pixels. It reads
// words (TPrintTokenizer), runs their commands (TPrintCommands) and composes
// and prints lines (TLineComposer); the state they share lives here.
class TPrintFormat
{
public:
    static constexpr int MaxTabs = 30;
    static constexpr int MaxLoops = 10;
    static constexpr int ParamSlots = TPrintCommands::ParamSlots;
    static constexpr int CommandCount = TPrintCommands::Count;
    // No page is that wide: a longer line under composition comes from a
    // runaway loop, and stops the run before it eats the memory.
    static constexpr qsizetype MaxLineChars = 1000000;

    enum class Kind { Body, Header, Footer };

    TPrintFormat(TPrintFormatOwner &owner, QPainter &canvas, Kind kind);
    virtual ~TPrintFormat();
    TPrintFormat(const TPrintFormat &) = delete;
    TPrintFormat &operator=(const TPrintFormat &) = delete;

    // Device operations.
    virtual void NewDevicePage() = 0;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // Reads buffer to its end, composing and printing; prints what is left
    // in the line and the page footer.
    virtual void RunBuffer(TBuffer &buffer);

    // Unit conversions of this formatter.
    // Device positions stay within this many pixels of the page's origin
    // (80,000 inches at 1,200 dpi), so that damaged templates with enormous
    // distances cannot overflow the arithmetic of positions.
    static constexpr int MaxCoord = 100000000;
    static int Coord(qint64 v) { return int(qBound(qint64(-MaxCoord), v, qint64(MaxCoord))); }

    int Units2PX(double u) const;
    int Units2PY(double u) const;
    int Px2Units(int px) const;
    int Py2Units(int py) const;
    // Drawing position of a page position.
    int DevX(int x) const;
    int DevY(int y) const;

    // The line under composition with its inline codes shown as text.
    QString LineText() const;
    bool PageInRange() const;
    bool PageBegun() const { return absPageNum > 0; }
    void PrintHeaderFooterBuffer(TVariableBuffer &buffer);
    // Whatever the body font is, text drawn by handlers uses this font.
    const QFont &CurrentFont() const { return font; }
    void ApplyFont();
    void ShadeRect(QRect r, int shade);

    // State the template commands set; names as template authors know them.
    int unitsPerInch = 300;
    int xPixelsPerInch = 300;
    int yPixelsPerInch = 300;
    int xPos = 0;
    int yPos = 0;
    int lnsp = 0;
    TMargins margins;
    QString lineBuf;
    bool wordWrap = false;
    bool justify = false;
    QChar align = QLatin1Char('L');
    bool eop = false;
    struct TTabStop
    {
        int pos = 0;
        bool relative = false;
        QChar align = QLatin1Char('L');
        int segWidth = 0;
        int limit = 0;
    };
    std::array<TTabStop, MaxTabs> tabs{};
    int tabCount = 0;
    int tabPos = 0;
    int curSegSize = 0;
    int boxLinesW = 0;
    int skipBlock = 0;
    int skipBlockSave = 0;
    std::array<int, 2> indent{};   // [0] following lines, [1] first line
    int paraLine = 1;
    double spaceSize = 0;
    QPainter &canvas;
    int leftWaste = 0;
    int rightWaste = 0;
    int topWaste = 0;
    int bottomWaste = 0;
    QFont font;
    QColor fontColor = Qt::black;
    QFont saveFont;
    QColor saveFontColor = Qt::black;
    int absPageNum = 0;
    int pageNum = 1;
    int totPages = 0;
    THeaderBuffer *headerPtr = nullptr;
    bool skipBlankLine = false;
    struct TLoopLevel
    {
        qint64 start = 0;
        TBuffer *buffer = nullptr;
        int index = 0;
        QString condition;
    };
    std::array<TLoopLevel, MaxLoops + 1> loop{};
    int loopLevel = 0;
    TStyleRec fPenStyle;
    QBrush FBrush{Qt::black, Qt::NoBrush};
    int xAdjust = 0;
    int yAdjust = 0;
    TPrintDestination PrintDestination = TPrintDestination::pdPrinter;
    std::unique_ptr<TPFColumns> Columns;
    double PageWidthHeightMult = 1.0;
    int pageOffset = 0;   // stacked canvas pages: drawing continues below
    QPoint origin;        // the page rectangle's corner on the canvas

    // Buffers the body records headers and footers into (set by the run).
    THeaderBuffer *headerBuf = nullptr;
    THeaderBuffer *footerBuf = nullptr;

protected:
    // Lets device classes fix the resolution after construction.
    void SetResolution(int xppi, int yppi);
    Kind kind() const { return fKind; }
    TPrintFormatOwner &owner() const { return fOwner; }

public:
    void PageBreak(bool mayContinueInColumn);

private:
    friend class TPFColumns;
    friend class TPrintCommands;
    friend class TLineComposer;

    // One word: text, variables and commands; built text goes to the line.
    void ProcessWord(const QString &w);
    // A {command} of a word; posInWord is where the word goes on after it.
    void ProcessCommand(const QString &cmdText, qsizetype posInWord);
    // Plain text of a word, or recorded as written into a header or footer.
    void AddLiteral(const QString &text, const QString &recorded);
    QString CallVariable(const QString &ref);
    TVariable ParseVariable(const QString &ref) const;
    void PushVariableText(const QString &text);
    int LineStart() const;

    TPrintFormatOwner &fOwner;
    Kind fKind;
    TPrintTokenizer tokens;
    TPrintCommands commands{*this};
    TLineComposer composer{*this};
    QString newWord;    // text of the current word, as it goes to the line
    bool wordDone = false;
};
