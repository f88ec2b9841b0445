#pragma once

#include <QFont>
#include <QHash>
#include <QString>

class TFormatActions;
class TFormatState;

// Places words in the line under composition, wraps and justifies it, and
// prints it: runs of text between tab stops, inline commands where they
// stand, then the move to the next line or page.
class TLineComposer
{
public:
    TLineComposer(TFormatState &state, TFormatActions &actions);
    TLineComposer(const TLineComposer &) = delete;
    TLineComposer &operator=(const TLineComposer &) = delete;

    // A word, a line end, a tab or a form feed.
    void PlaceWord(const QString &word);
    void PrintLine(bool advance, bool justified);
    void ClearLine();
    // Blanks at the end of a wrapped line are not printed.
    void TrimLineEnd();
    void BeginFirstPage();

private:
    int MeasureWord(const QString &word);
    // The advance of text in the current font on the canvas, remembered:
    // reports measure the same words and labels again and again.
    int Advance(const QString &text);
    void DrawRun(const QString &run, int limitRight);
    int FirstBaseline() const;
    bool LineEmpty() const;
    // The line moves down; the owner may change position, indents and margins.
    void AdvanceLine();

    TFormatState &f;
    TFormatActions &act;
    bool lastWasLineEnd = false;
    int measuredDpiX_ = 0, measuredDpiY_ = 0;
    QHash<QFont, QHash<QString, int>> advances_;
};
