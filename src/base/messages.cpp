#include "base/messages.h"

#include <QTextStream>

namespace {
class StderrMessages : public TUserMessages
{
public:
    void show(Kind, const QString &text) override
    {
        QTextStream(stderr) << text << Qt::endl;
    }
    Answer ask(const QString &text, bool, Answer defaultAnswer) override
    {
        QTextStream(stderr) << text << Qt::endl;
        return defaultAnswer;
    }
};

std::shared_ptr<TUserMessages> &slot()
{
    static std::shared_ptr<TUserMessages> presenter = std::make_shared<StderrMessages>();
    return presenter;
}
}  // namespace

TUserMessages &TUserMessages::current()
{
    return *slot();
}

std::shared_ptr<TUserMessages> TUserMessages::install(std::shared_ptr<TUserMessages> presenter)
{
    auto old = slot();
    slot() = presenter ? std::move(presenter) : std::make_shared<StderrMessages>();
    return old;
}
