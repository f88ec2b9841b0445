#pragma once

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
    void DrawRun(const QString &run, int limitRight);
    int FirstBaseline() const;
    bool LineEmpty() const;
    // The line moves down; the owner may change position, indents and margins.
    void AdvanceLine();

    TFormatState &f;
    TFormatActions &act;
    bool lastWasLineEnd = false;
};
