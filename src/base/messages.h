#pragma once

#include <QString>

// How the core libraries talk to the user without knowing about widgets.
// The program's context owns one presenter and hands it to what needs it:
// the desktop program's shows message boxes; the command line tool and the
// tests create a TStderrMessages (or their own recorder).
class TUserMessages
{
public:
    enum class Kind { Information, Warning, Error, Confirmation };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~TUserMessages() = default;
    virtual void show(Kind kind, const QString &text) = 0;
    // A Yes/No (or Yes/No/Cancel) question; defaultAnswer is focused.
    virtual Answer ask(const QString &text, bool withCancel, Answer defaultAnswer) = 0;
};

// Writes every message to standard error and answers every question with
// its default button.
class TStderrMessages : public TUserMessages
{
public:
    void show(Kind kind, const QString &text) override;
    Answer ask(const QString &text, bool withCancel, Answer defaultAnswer) override;
};

inline void ShowInformation(TUserMessages &m, const QString &text) { m.show(TUserMessages::Kind::Information, text); }
inline void ShowWarning(TUserMessages &m, const QString &text) { m.show(TUserMessages::Kind::Warning, text); }
inline void ShowError(TUserMessages &m, const QString &text) { m.show(TUserMessages::Kind::Error, text); }
