/*
 * Writes messages and questions to standard error, ending each line; ask returns defaultAnswer
 * without reading input.
 */
#include "base/messages.h"

#include <QTextStream>

void TStderrMessages::show(Kind, const QString &text)
{
    QTextStream(stderr) << text << Qt::endl;
}

TUserMessages::Answer TStderrMessages::ask(const QString &text, bool, Answer defaultAnswer)
{
    QTextStream(stderr) << text << Qt::endl;
    return defaultAnswer;
}
