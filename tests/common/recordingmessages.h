#pragma once

#include "base/messages.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

// Stands in for the message boxes in tests: records every message with its
// kind, and answers questions from a queue, then with `answer` when set,
// else with the question's default button.
class TRecordingMessages : public TUserMessages
{
public:
    void show(Kind kind, const QString &text) override
    {
        kinds.append(kind);
        shown.append(text);
    }
    Answer ask(const QString &text, bool, Answer defaultAnswer) override
    {
        asked.append(text);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return answer.value_or(defaultAnswer);
    }

    // A recorder answering every question (left in the queue) with a.
    static std::shared_ptr<TRecordingMessages> Answering(Answer a)
    {
        auto r = std::make_shared<TRecordingMessages>();
        r->answer = a;
        return r;
    }

    QStringList shown;
    QList<Kind> kinds;
    QStringList asked;
    QList<Answer> answers;
    std::optional<Answer> answer;
};
