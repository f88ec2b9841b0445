#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// The small "Please Wait..." window shown while reports are written: a bold
// message over a bar from 0 to 100, with a Cancel button when asked for.
class TBarWaitForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBarWaitForm(QWidget *parent = nullptr);

    void SetMes(const QString &message);
    void setCancelVisible(bool visible);
    int position() const;
    void setPosition(int value);
    bool cancelled() const { return cancelled_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *message_;
    QProgressBar *bar_;
    QPushButton *cancel_;
    bool cancelled_ = false;
};

// Shows the progress window for the life of the object: the given form is
// disabled meanwhile and enabled again however the work ends.
class TBarWait
{
public:
    TBarWait(const QString &message, QWidget *formToDisable, bool showCancel = false);
    ~TBarWait();
    TBarWait(const TBarWait &) = delete;
    TBarWait &operator=(const TBarWait &) = delete;

    // Sets the bar (0..100) when it changes; pump lets queued events run.
    void SetBarWaitPosition(int value, bool pump = true);
    void SetMes(const QString &message);
    bool cancelled() const;
    TBarWaitForm *form() const { return form_; }

private:
    TBarWaitForm *form_;
    QPointer<QWidget> disabled_;
};
