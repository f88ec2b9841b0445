/*
 * Keeps a single wait dialog for the updater. ShowWaitPB creates it on first use and reuses it
 * afterwards. showWait resets its state and shows a message with an optional bar, filled from
 * elapsed wall-clock time. completeAndHide, or HideWaitPB, ends the wait. closeEvent decides
 * whether a close by the user is refused or counts as a cancel.
 */
#include "updater/ui/waitform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

TWaitFormPB::TWaitFormPB(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Please Wait...."));
    Label = new QLabel(QStringLiteral("Please Wait..."), this);
    Bar = new QProgressBar(this);
    Bar->setRange(0, 100);
    Bar->setTextVisible(false);
    QPalette teal = Bar->palette();
    teal.setColor(QPalette::Highlight, QColor(0, 128, 128));
    Bar->setPalette(teal);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label);
    layout->addWidget(Bar);
    setMinimumWidth(320);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &TWaitFormPB::tick);
}

void TWaitFormPB::showWait(const QString &message, int seconds, bool closable)
{
    Label->setText(message);
    // A long message widens the window rather than being cut off.
    Label->setMinimumWidth(Label->fontMetrics().horizontalAdvance(message) + 5);
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closable)
        flags |= Qt::WindowCloseButtonHint;
    // Changing window flags hides a visible widget, so show() has to follow it.
    setWindowFlags(flags);
    closable_ = closable;
    CompleteAllowed = false;
    CancelPressed = false;
    TotalSeconds = seconds;
    Seconds = 0;
    Bar->setValue(0);
    Bar->setVisible(seconds > 0);
    if (seconds > 0) {
        elapsed_.start();
        timer_.start();
    } else {
        timer_.stop();
    }
    show();
    raise();
    // Lets the window appear and paint before the caller carries on.
    QCoreApplication::processEvents();
}

void TWaitFormPB::tick()
{
    // Progress comes from the elapsed clock rather than from counting ticks, so a late timer still
    // shows the right share. For example, 7 s of a 20 s wait gives 35, and past 20 s the bar stays
    // at 100.
    Seconds = int(elapsed_.elapsed() / 1000);
    if (TotalSeconds > 0)
        Bar->setValue(qMin(100, qRound(Seconds * 100.0 / TotalSeconds)));
}

void TWaitFormPB::completeAndHide()
{
    CompleteAllowed = true;
    timer_.stop();
    hide();
}

// Once completeAndHide has run, a close is accepted without being counted as a cancel; otherwise a
// closable wait records the cancel and calls OnCancelPressed.
void TWaitFormPB::closeEvent(QCloseEvent *event)
{
    // Without a close box only the program ends the wait.
    if (!CompleteAllowed && !closable_) {
        event->ignore();
        return;
    }
    timer_.stop();
    if (!CompleteAllowed) {
        CancelPressed = true;
        if (OnCancelPressed)
            OnCancelPressed();
    }
    event->accept();
}

// Escape goes through close(), so it obeys the same close-box rules instead of QDialog's plain
// hide.
void TWaitFormPB::reject()
{
    close();
}

namespace {
QPointer<TWaitFormPB> &waitForm()
{
    // QPointer becomes null when the dialog is deleted, so ShowWaitPB then builds a new one
    // instead of reusing a dangling pointer.
    static QPointer<TWaitFormPB> form;
    return form;
}
}  // namespace

TWaitFormPB *WaitFormPB()
{
    return waitForm();
}

void ShowWaitPB(const QString &message, int seconds, bool closable, QWidget *parent)
{
    if (!waitForm())
        waitForm() = new TWaitFormPB(parent);
    waitForm()->showWait(message, seconds, closable);
}

void HideWaitPB()
{
    if (waitForm())
        waitForm()->completeAndHide();
}
