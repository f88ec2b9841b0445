#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QTimer;

// The start-up splash and, shown modally, the about box. At start it stays
// up until both the start-up has finished and five seconds have passed.
class TSplashForm : public QDialog
{
    Q_OBJECT

public:
    TSplashForm(const QDate &dataDate, bool aboutBox, QWidget *parent = nullptr);
    ~TSplashForm() override;

    void setDataDate(const QDate &date);
    // The first request only marks the splash free to close; the second
    // (the timer's tick or the end of start-up, whichever comes later) closes it.
    void requestClose();
    void forceClose();
    bool freeToClose() const { return freeToClose_; }
    QString waitText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *dateLabel_ = nullptr;
    QLabel *waitLabel_ = nullptr;
    QTimer *timer_ = nullptr;
    bool freeToClose_ = false;
    bool about_ = false;
    QSet<int> keysDown_;
};
