/*
 * Wraps the Qt message box for the desktop program. MessageDlg builds a modal box whose default
 * button also has the focus, and TMessageBoxPresenter sends the TUserMessages show and ask calls
 * through a plain OK box or through MessageDlg, parented to the active window. PixelScale and
 * FormImage are small helpers for screen size and window images.
 */
#include "shell/messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

QMessageBox::StandardButton MessageDlg(QWidget *parent, const QString &caption, const QString &text,
                                       QMessageBox::Icon icon, int helpContext,
                                       QMessageBox::StandardButton defaultButton,
                                       QMessageBox::StandardButtons buttons)
{
    // An empty caption falls back to the application name.
    QMessageBox box(icon, caption.isEmpty() ? QApplication::applicationName() : caption, text, buttons, parent);
    // The help context is stored as a dynamic property on the box.
    box.setProperty("helpContext", helpContext);
    box.setDefaultButton(defaultButton);
    // box.button answers null when defaultButton is not among buttons, so focus is set only when
    // it is.
    if (QAbstractButton *b = box.button(defaultButton))
        b->setFocus();
    // exec answers the standard button that closed the box.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int PixelScale(int pixels)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInch() : 96.0;
    // At 120 dpi, 10 pixels become 12.5, which rounds to 13. Without a primary screen the count
    // comes back unchanged.
    return static_cast<int>(std::lround(pixels * dpi / 96.0));
}

QPixmap FormImage(QWidget *form)
{
    QScreen *s = form->screen();
    if (s && form->windowHandle()) {
        const QRect frame = form->frameGeometry();
        // Window id 0 grabs from the whole screen, so the frame rectangle takes in the title bar
        // and borders.
        QPixmap shot = s->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        if (!shot.isNull())
            return shot;
    }
    // With no screen, no native window or an empty grab, only the widget's own contents are
    // rendered.
    return form->grab();
}

void TMessageBoxPresenter::show(Kind kind, const QString &text)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    // Any other kind keeps the information icon.
    if (kind == Kind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == Kind::Error)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

TUserMessages::Answer TMessageBoxPresenter::ask(const QString &text, bool withCancel, Answer defaultAnswer)
{
    auto toButton = [](Answer a) {
        switch (a) {
        case Answer::Yes: return QMessageBox::Yes;
        case Answer::No: return QMessageBox::No;
        case Answer::Cancel: return QMessageBox::Cancel;
        case Answer::Ok: return QMessageBox::Ok;
        }
        // Reached only for a value outside the four named answers.
        return QMessageBox::Yes;
    };
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    const auto r = MessageDlg(QApplication::activeWindow(), QString(), text, QMessageBox::Question, 0,
                              toButton(defaultAnswer), buttons);
    switch (r) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    // Every other result maps to Cancel, including Cancel itself.
    default: return Answer::Cancel;
    }
}
