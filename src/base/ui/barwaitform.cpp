/*
 * Provides a progress window and a scoped owner for it. TBarWait creates the form over the window
 * of the widget it disables, centres it on the screen, shows it and lets paint events run. Its
 * destructor enables that widget again and deletes the form. Work code updates the bar and message
 * through TBarWait and, when Cancel is shown, polls cancelled(), which can change only while
 * events are pumped.
 */
#include "base/ui/barwaitform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TBarWaitForm::TBarWaitForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("BarWaitForm"));
    setWindowTitle(QStringLiteral("Please Wait..."));
    setFixedSize(290, 111);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("lblMessage"));
    QFont bold = message_->font();
    bold.setBold(true);
    message_->setFont(bold);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    cancel_->setVisible(false);
    // Cancel only raises a flag and disables itself; the work loop decides when to stop.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        cancel_->setEnabled(false);
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
}

void TBarWaitForm::SetMes(const QString &message)
{
    message_->setText(message);
    // repaint paints at once, since the event loop may not run while the work is going on.
    message_->repaint();
}

void TBarWaitForm::setCancelVisible(bool visible)
{
    cancel_->setVisible(visible);
}

int TBarWaitForm::position() const
{
    return bar_->value();
}

void TBarWaitForm::setPosition(int value)
{
    bar_->setValue(qBound(0, value, 100));
}

void TBarWaitForm::closeEvent(QCloseEvent *event)
{
    // Closed only by its owner; the title bar offers no way out.
    event->ignore();
}

void TBarWaitForm::keyPressEvent(QKeyEvent *event)
{
    // Escape is swallowed even when there is no Cancel button, so QDialog's default reject cannot
    // close the form.
    if (event->key() == Qt::Key_Escape) {
        if (cancel_->isVisible())
            cancel_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

TBarWait::TBarWait(const QString &message, QWidget *formToDisable, bool showCancel)
    : form_(new TBarWaitForm(formToDisable ? formToDisable->window() : nullptr)), disabled_(formToDisable)
{
    form_->SetMes(message);
    form_->setCancelVisible(showCancel);
    if (disabled_)
        disabled_->setEnabled(false);
    if (const QScreen *screen = form_->screen()) {
        const QRect r = screen->availableGeometry();
        form_->move(r.center() - QPoint(form_->width() / 2, form_->height() / 2));
    }
    form_->show();
    form_->repaint();
    // User input is excluded, so the window paints without any click being handled yet.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TBarWait::~TBarWait()
{
    if (disabled_)
        disabled_->setEnabled(true);
    form_->hide();
    delete form_;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TBarWait::SetBarWaitPosition(int value, bool pump)
{
    // The comparison uses the clamped bar value, so setting 150 again still repaints each time.
    if (form_->position() == value)
        return;
    form_->setPosition(value);
    form_->repaint();
    if (pump)
        QCoreApplication::processEvents();
}

void TBarWait::SetMes(const QString &message)
{
    form_->SetMes(message);
}

bool TBarWait::cancelled() const
{
    return form_->cancelled();
}
