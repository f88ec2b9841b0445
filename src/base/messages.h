#pragma once

#include <QString>
#include <memory>

// How the core libraries talk to the user without knowing about widgets.
// The desktop program installs a presenter with message boxes; the command
// line tool and the tests keep the default, which writes to standard error
// and answers every question with its default button.
class TUserMessages
{
public:
    enum class Kind { Information, Warning, Error, Confirmation };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~TUserMessages() = default;
    virtual void show(Kind kind, const QString &text) = 0;
    // A Yes/No (or Yes/No/Cancel) question; defaultAnswer is focused.
    virtual Answer ask(const QString &text, bool withCancel, Answer defaultAnswer) = 0;

    // The presenter in force for this process.
    static TUserMessages &current();
    // Installs a presenter (nullptr restores the default); returns the old one.
    static std::shared_ptr<TUserMessages> install(std::shared_ptr<TUserMessages> presenter);
};

inline void ShowInformation(const QString &text) { TUserMessages::current().show(TUserMessages::Kind::Information, text); }
inline void ShowWarning(const QString &text) { TUserMessages::current().show(TUserMessages::Kind::Warning, text); }
inline void ShowError(const QString &text) { TUserMessages::current().show(TUserMessages::Kind::Error, text); }
