#pragma once

#include "base/messages.h"

#include <QStringList>

// Records every message instead of showing it and answers questions from a
// queue (default button when the queue is empty).
class TRecordingMessages : public TUserMessages
{
public:
    void show(Kind, const QString &text) override { shown.append(text); }
    Answer ask(const QString &text, bool, Answer defaultAnswer) override
    {
        asked.append(text);
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }

    QStringList shown;
    QStringList asked;
    QList<Answer> answers;
};
