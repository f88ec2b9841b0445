#pragma once

#include "base/errors.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <array>

// A variable reference as the template wrote it, handed to the report's
// variable handler. Positions are in report units.
struct TVariable
{
    QString name;                 // non-numeric characters before the first colon
    int id = 0;                   // digits and minus signs before the first colon
    std::array<qint16, 11> i{};   // i[1]..i[10]; i[0] unused
    quint16 pageNum = 0;
    int loopLevel = 0;
    std::array<int, 11> loopIdx{}; // loopIdx[1]..loopIdx[10], outermost first
    int xPos = 0;
    int yPos = 0;
    int info = 0;                 // the number in square brackets
};

// What a report without a variable handler prints for a reference.
QString NoHandlerVariableText(const TVariable &v);

// Left, top, right, bottom; right and bottom count from the sheet's edges.
struct TMargins
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

enum class TPrintDestination { pdPrinter, pdPDF, pdOther };

// Pages drawn by a run; the preview narrows it to the page shown and the
// counting pass moves it past every real page.
struct TPrintRange
{
    static constexpr int MaxPage = 65535;
    int from = 1;
    int to = MaxPage;
    bool contains(int page) const { return page >= from && page <= to; }
};

struct TStyleRec
{
    Qt::PenStyle style = Qt::SolidLine;
    QColor color = Qt::black;
};

enum class TGetLineBufType { glbHeader, glbFooter, glbBody };

// The user cancelled a print from the status window.
class EPrintAborted : public EMovaraError
{
public:
    EPrintAborted() : EMovaraError(QStringLiteral("Printing aborted")) {}
};

// A report that cannot go on (bad template, limits); the message is for the user.
class EReportError : public EMyException
{
public:
    using EMyException::EMyException;
};

// Round to nearest, halves to even, as every unit conversion does.
int RoundEven(double value);
