/*
 * Shows the branded box in two modes. As a splash it deletes itself on close and closes through a
 * two-step requestClose, whose first call comes either from a 5-second timer or from the caller.
 * As an about box it is kept after closing and watches the whole application through an event
 * filter, closing on a key release or a left click. forceClose skips the waiting step in both
 * modes.
 */
#include "shell/splash.h"

#include "base/textutil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

TSplashForm::TSplashForm(const QDate &dataDate, bool aboutBox, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog), about_(aboutBox)
{
    setObjectName(aboutBox ? QStringLiteral("AboutBox") : QStringLiteral("SplashForm"));
    // Only the splash is deleted on close; the about box survives so it can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, !aboutBox);
    setStyleSheet(QStringLiteral("TSplashForm { background: #17324d; border: 2px solid #c9a227; } QLabel { color: white; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 28, 36, 24);
    layout->setSpacing(8);

    auto *title = new QLabel(QStringLiteral("Movara\u00AE"), this);
    QFont tf = title->font();
    tf.setPointSize(tf.pointSize() + 18);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    auto *subtitle = new QLabel(QStringLiteral("Cost-of-Living and Relocation Analysis"), this);
    subtitle->setAlignment(Qt::AlignCenter);
    auto *maker = new QLabel(QStringLiteral("KVO Tessalia"), this);
    maker->setAlignment(Qt::AlignCenter);
    QFont mf = maker->font();
    mf.setPointSize(mf.pointSize() + 3);
    maker->setFont(mf);
    dateLabel_ = new QLabel(this);
    dateLabel_->setObjectName(QStringLiteral("DateLabel"));
    dateLabel_->setAlignment(Qt::AlignCenter);
    auto *legal = new QLabel(QStringLiteral("\u00A9 KVO Tessalia. Sample data for demonstration, not survey data."), this);
    legal->setAlignment(Qt::AlignCenter);
    QFont lf = legal->font();
    // Makes the legal line smaller but never below 7 points.
    lf.setPointSize(qMax(7, lf.pointSize() - 2));
    legal->setFont(lf);
    waitLabel_ = new QLabel(aboutBox ? QStringLiteral("(Data Updated Quarterly)") : QStringLiteral("Please wait while program loads."), this);
    waitLabel_->setObjectName(QStringLiteral("WaitLabel"));
    waitLabel_->setAlignment(Qt::AlignCenter);

    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(10);
    layout->addWidget(maker);
    layout->addWidget(dateLabel_);
    layout->addSpacing(10);
    layout->addWidget(waitLabel_);
    layout->addWidget(legal);
    setDataDate(dataDate);
    // The size is fixed at the layout's natural size, but at least 420 by 260.
    setFixedSize(sizeHint().expandedTo(QSize(420, 260)));

    if (aboutBox) {
        // An application-wide filter lets a click or key anywhere in the program close the box.
        qApp->installEventFilter(this);
    } else {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        connect(timer_, &QTimer::timeout, this, &TSplashForm::requestClose);
        // The timer's timeout is only one of the two requestClose calls the splash needs.
        timer_->start(5000);
    }
}

TSplashForm::~TSplashForm()
{
    // Only the about box installed the filter, so only it removes it.
    if (about_)
        qApp->removeEventFilter(this);
}

void TSplashForm::setDataDate(const QDate &date)
{
    dateLabel_->setText(QStringLiteral("Data as of: ") + FormatLongDateNoPad(date));
}

QString TSplashForm::waitText() const
{
    return waitLabel_->text();
}

void TSplashForm::requestClose()
{
    // The first call only arms the flag, and the second hides the box. The splash therefore stays
    // up until both the timer and the caller have asked, whichever comes later.
    if (freeToClose_) {
        hide();
        if (!about_)
            deleteLater();
    } else {
        freeToClose_ = true;
    }
}

void TSplashForm::forceClose()
{
    // Arming the flag first makes this single call close the box at once.
    freeToClose_ = true;
    requestClose();
}

bool TSplashForm::eventFilter(QObject *watched, QEvent *event)
{
    // The about box closes when a key pressed while it is open is released,
    // or at a left click anywhere in the program (the click is consumed).
    if (about_ && isVisible()) {
        if (event->type() == QEvent::KeyPress) {
            // Records the key so a release can be matched to a press made while the box was open.
            keysDown_.insert(static_cast<QKeyEvent *>(event)->key());
        } else if (event->type() == QEvent::KeyRelease) {
            // A release of a key that was already held when the box opened does not close it.
            if (keysDown_.contains(static_cast<QKeyEvent *>(event)->key())) {
                accept();
                // Returning true consumes the event, so the window underneath never receives it.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress
                   && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
