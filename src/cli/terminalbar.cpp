#include "cli/terminalbar.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

TTerminalBar::~TTerminalBar()
{
    if (drawn_)
        err_ << '\n' << Qt::flush;
}

void TTerminalBar::Draw(int pct, const QString &tail)
{
    drawn_ = true;
    const int filled = pct * 40 / 100;
    err_ << '\r' << '[' << QString(filled, QLatin1Char('#')) << QString(40 - filled, QLatin1Char(' ')) << "] "
         << pct << "% " << tail << Qt::flush;
}

bool TTerminalBar::StderrIsTerminal()
{
    return isatty(fileno(stderr)) != 0;
}
