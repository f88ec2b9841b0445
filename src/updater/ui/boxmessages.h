#pragma once

#include "base/messages.h"

// The updater's messages: standard boxes kept in front of other windows.
class TBoxMessages : public TUserMessages
{
public:
    void show(Kind kind, const QString &text) override;
    Answer ask(const QString &text, bool withCancel, Answer defaultAnswer) override;
};
