#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class QLabel;
class QProgressBar;

// "Please Wait....": a small stay-on-top window with an optional progress
// that fills over a number of seconds.
class TWaitFormPB : public QDialog
{
    Q_OBJECT
public:
    explicit TWaitFormPB(QWidget *parent = nullptr);

    bool CompleteAllowed = false;
    int Seconds = 0;
    int TotalSeconds = 0;
    bool CancelPressed = false;
    std::function<void()> OnCancelPressed;

    QLabel *Label;
    QProgressBar *Bar;

    void showWait(const QString &message, int seconds, bool closable);
    void completeAndHide();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void tick();

    QTimer timer_;
    QElapsedTimer elapsed_;
    bool closable_ = false;
};

// The updater's one wait window.
void ShowWaitPB(const QString &message, int seconds, bool closable, QWidget *parent = nullptr);
void HideWaitPB();
TWaitFormPB *WaitFormPB();
