/*
 * Shows uncaught exceptions to the user. TMovaraApplication::notify catches what an event handler
 * throws and passes it to HandlerProc, which stays silent for EAbort, shows plain messages in a
 * simple box and all others in TExceptForm with a details pane. ExceptionDetails builds that
 * pane's text from the exception's type, its message and the errno value saved on entry.
 */
#include "shell/exceptform.h"

#include "base/errors.h"
#include "shell/messageboxes.h"
#include "shell/startchecks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <cerrno>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

TExceptForm::TExceptForm(const QString &message, const QString &details, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExceptForm"));
    setWindowTitle(QStringLiteral("Error in ") + QApplication::applicationName());
    setFixedWidth(385);

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setGeometry(12, 14, 32, 32);
    mes1 = new QLabel(message, this);
    mes1->setObjectName(QStringLiteral("mes1"));
    mes1->setWordWrap(true);
    mes1->setGeometry(56, 10, 385 - 66, 62);
    mes1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    ok->setGeometry(385 / 2 - 80, 80, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    MoreBtn = new QPushButton(QStringLiteral("Details"), this);
    MoreBtn->setObjectName(QStringLiteral("MoreBtn"));
    MoreBtn->setGeometry(385 / 2 + 5, 80, 75, 25);
    connect(MoreBtn, &QPushButton::clicked, this, &TExceptForm::MoreBtnClick);

    // Placed below the visible area until "Details" makes the form taller.
    Memo1 = new QPlainTextEdit(details, this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(8, 120, 385 - 16, 90);
    setFixedHeight(114);
}

void TExceptForm::MoreBtnClick()
{
    setFixedHeight(PixelScale(218));
    // The memo fills the grown form less 128 pixels; if PixelScale(218) gives 218, that is 90, its
    // starting height.
    Memo1->setGeometry(8, 120, 385 - 16, height() - 128);
}

namespace {
QString className(const std::exception &e)
{
    int status = 0;
    const char *mangled = typeid(e).name();
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // A failed demangle falls back to the raw type name; std::free ignores the null result.
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

QString messageOf(const std::exception &e)
{
    if (auto *m = dynamic_cast<const EMovaraError *>(&e))
        return m->message();
    // Other exceptions give their what() text in the local 8-bit encoding.
    return QString::fromLocal8Bit(e.what());
}
}  // namespace

QString ExceptionDetails(const std::exception &e, int systemError)
{
    QString description = QStringLiteral("Exception ") + className(e) + QStringLiteral(" in module ")
                          + QApplication::applicationName() + QStringLiteral(". ") + messageOf(e);
    // Cut to 255 characters, then control characters other than NUL become spaces, keeping the
    // message on one line before the error paragraph.
    description = description.left(255);
    for (QChar &c : description)
        if (c.unicode() != 0 && c.unicode() < 32)
            c = QLatin1Char(' ');
    return description + QStringLiteral("\n\n") + QStringLiteral("Error: ") + QString::number(systemError)
           + QStringLiteral(" - ") + QString::fromLocal8Bit(std::strerror(systemError));
}

bool IsPlainMessage(const std::exception &e, QString *text)
{
    const QString message = messageOf(e);
    // EMyException or a "#>" prefix marks a message for the plain box; the prefix itself is
    // removed from the text.
    const bool plain = dynamic_cast<const EMyException *>(&e) || message.startsWith(QLatin1String("#>"));
    if (text)
        *text = message.startsWith(QLatin1String("#>")) ? message.mid(2) : message;
    return plain;
}

void HandlerProc(const std::exception &e)
{
    // errno is read first, before any call below can change it.
    const int systemError = errno;
    if (dynamic_cast<const EAbort *>(&e))
        return;
    QString text;
    // A message not marked plain opens the detail form, with a beep, over the active window.
    if (!IsPlainMessage(e, &text)) {
        TExceptForm form(text, ExceptionDetails(e, systemError), QApplication::activeWindow());
        QApplication::beep();
        form.exec();
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

void HandlerProcUnknown()
{
    // The generic error is not marked plain, so it opens the detail form.
    HandlerProc(std::runtime_error("Unknown error"));
}

TMovaraApplication::TMovaraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TMovaraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EStartupFailure &) {
        // Start-up failures pass through to whoever runs the event loop rather than being shown
        // here.
        throw;
    } catch (const std::exception &e) {
        HandlerProc(e);
    } catch (...) {
        HandlerProcUnknown();
    }
    // After a shown exception the event counts as unhandled.
    return false;
}
