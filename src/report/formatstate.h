#pragma once

#include "report/buffers.h"
#include "report/rpttypes.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

class QPainter;
class TFormatState;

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

// Which part of a run a formatter prints.
enum class TFormatKind { Body, Header, Footer };

// What the command table and the line composer ask of their formatter
// besides its state: the device's page, page breaks and running the inline
// codes of a printed line.
class TFormatActions
{
public:
    virtual ~TFormatActions() = default;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    virtual void PageBreak(bool mayContinueInColumn) = 0;
    virtual void RunInlineCode(int cmd, int slot, bool measuring) = 0;
};

// COLUMNS: the text runs down one column after the other.
class TPFColumns
{
public:
    TPFColumns(TFormatState &owner, TFormatActions &actions, int count, int space);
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
    TFormatState &Owner;
    TFormatActions &Actions;
};

// What one formatter's parts share: the position, the line under
// composition, tabs, fonts, loops and the page counts that the template
// commands set, the unit conversions, and the run it reports to. The
// command table and the line composer work on it; the formatter
// (TPrintFormat) owns it and drives them.
class TFormatState
{
public:
    static constexpr int MaxTabs = 30;
    static constexpr int MaxLoops = 10;
    // No page is that wide: a longer line under composition comes from a
    // runaway loop, and stops the run before it eats the memory.
    static constexpr qsizetype MaxLineChars = 1000000;
    // Device positions stay within this many pixels of the page's origin
    // (80,000 inches at 1,200 dpi), so that damaged templates with enormous
    // distances cannot overflow the arithmetic of positions.
    static constexpr int MaxCoord = 100000000;
    static int Coord(qint64 v) { return int(qBound(qint64(-MaxCoord), v, qint64(MaxCoord))); }

    TFormatState(TPrintFormatOwner &owner, QPainter &canvas, TFormatKind kind);
    ~TFormatState();
    TFormatState(const TFormatState &) = delete;
    TFormatState &operator=(const TFormatState &) = delete;

    // Unit conversions of this formatter.
    int Units2PX(double u) const;
    int Units2PY(double u) const;
    int Px2Units(int px) const;
    int Py2Units(int py) const;
    // Drawing position of a page position.
    int DevX(int x) const;
    int DevY(int y) const;

    // The line under composition with its inline codes shown as text.
    QString LineText() const;
    // Where the line under composition starts (margin and indent).
    int LineStart() const;
    bool PageInRange() const;
    bool PageBegun() const { return absPageNum > 0; }
    // Whatever the body font is, text drawn by handlers uses this font.
    const QFont &CurrentFont() const { return font; }
    void ApplyFont();
    void ShadeRect(QRect r, int shade);
    // The value of a variable reference, asked of the run.
    QString CallVariable(const QString &ref);
    TVariable ParseVariable(const QString &ref) const;

    TFormatKind kind() const { return fKind; }
    TPrintFormatOwner &owner() const { return fOwner; }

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

    // The text of the word being read, as it goes to the line; set when a
    // command has taken the rest of the word.
    QString newWord;
    bool wordDone = false;

private:
    TPrintFormatOwner &fOwner;
    TFormatKind fKind;
};
