#pragma once

#include <QApplication>
#include <QDialog>
#include <exception>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The detail window of an unexpected error: the message, and behind
// "Details" the exception's description and the last system error.
class TExceptForm : public QDialog
{
    Q_OBJECT

public:
    TExceptForm(const QString &message, const QString &details, QWidget *parent = nullptr);

    QLabel *mes1 = nullptr;
    QPushButton *MoreBtn = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

private:
    void MoreBtnClick();
};

// The exception display: "#>" messages and EMyException in a plain error box,
// anything else in the detail window; abort exceptions are ignored.
void HandlerProc(const std::exception &e);
void HandlerProcUnknown();

// The memo text of the detail window for an exception and a system error.
QString ExceptionDetails(const std::exception &e, int systemError);
// Whether the exception is shown plainly, and the text then shown.
bool IsPlainMessage(const std::exception &e, QString *text);

// The application object: every exception escaping an event handler reaches
// the exception display instead of ending the program.
class TMovaraApplication : public QApplication
{
    Q_OBJECT

public:
    TMovaraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
