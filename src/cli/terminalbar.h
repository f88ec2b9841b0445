#pragma once

#include <QString>
#include <QTextStream>

// A 40-column progress bar on standard error for the long commands: redrawn
// in place, closed with a new line when it was drawn at all.
class TTerminalBar
{
public:
    explicit TTerminalBar(QTextStream &err) : err_(err) {}
    ~TTerminalBar();
    TTerminalBar(const TTerminalBar &) = delete;
    TTerminalBar &operator=(const TTerminalBar &) = delete;

    // "[####    ] pct% tail"
    void Draw(int pct, const QString &tail);

    // Whether standard error is a terminal (a bar only makes sense there).
    static bool StderrIsTerminal();

private:
    QTextStream &err_;
    bool drawn_ = false;
};
