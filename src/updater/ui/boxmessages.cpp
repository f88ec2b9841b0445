/*
 * Presents the updater's messages as modal QMessageBox dialogs. Each has the application's display
 * name as its title, sits over the active window and is flagged to stay on top. ask offers Yes and
 * No, plus Cancel on request, and maps the clicked button back to an Answer.
 */
#include "updater/ui/boxmessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QMessageBox::StandardButton toButton(TUserMessages::Answer answer)
{
    switch (answer) {
    case TUserMessages::Answer::Ok: return QMessageBox::Ok;
    case TUserMessages::Answer::Cancel: return QMessageBox::Cancel;
    case TUserMessages::Answer::Yes: return QMessageBox::Yes;
    case TUserMessages::Answer::No: return QMessageBox::No;
    }
    // Reached only for a value outside the enum; Ok is the fallback.
    return QMessageBox::Ok;
}
}  // namespace

void TBoxMessages::show(Kind kind, const QString &text)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == Kind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == Kind::Error)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.raise();
    box.exec();
}

TUserMessages::Answer TBoxMessages::ask(const QString &text, bool withCancel, Answer defaultAnswer)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text, buttons,
                    QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setDefaultButton(toButton(defaultAnswer));
    // Any result other than Yes or No, such as closing the box, counts as Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}
