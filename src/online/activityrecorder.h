#pragma once

#include "online/activityservice.h"

#include <QDate>
#include <QMutex>
#include <QNetworkProxy>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <memory>

class QEventLoop;
class TProxyConfig;

// Sends the buffered usage records, one SOAP call per wake-up, on a thread
// of its own at the lowest priority. The lock guards the buffer, the screen
// name and the wake-up flag, never the network call.
class TPostActivity : public QThread
{
    Q_OBJECT

public:
    TPostActivity(const TActivityService &service, bool sortVariables);
    ~TPostActivity() override;

    // Replaces the entry of the same name (ignoring case) or appends one.
    void Post(const QString &screenName, const QString &name, const QString &value, bool flush);
    // Wakes the thread when something is buffered; true when it did.
    bool Flush();
    // The next call goes through this proxy.
    void SetProxy(const QNetworkProxy &proxy);
    // Tells the loop to end once the buffer is sent, and wakes it.
    void RequestEnd();
    // Cuts the call under way short (its records are lost).
    void AbortCall();

    QStringList BufferCopy() const;
    // Calls made so far, answered or not.
    int CallCount() const;

protected:
    void run() override;

private:
    void Send(const TVentrixActivity &activity, const QNetworkProxy &proxy);

    const TActivityService service_;
    const bool SortVariables;
    mutable QMutex lock_;
    QWaitCondition SuspendEvent;
    bool signaled_ = false;
    bool ending_ = false;
    bool aborted_ = false;
    QStringList Buffer;
    QString ScreenName;
    QNetworkProxy proxy_{QNetworkProxy::NoProxy};
    QEventLoop *callLoop_ = nullptr;  // the loop of the call under way
    int calls_ = 0;
};

// The program's usage recorder: the screens hand it name/value pairs, it
// buffers one entry per name and sends them when asked to flush. Nothing is
// buffered or sent until it is activated with a service address.
class TVentrixActivityRecorder
{
public:
    explicit TVentrixActivityRecorder(bool sortVariables = true);
    ~TVentrixActivityRecorder();
    TVentrixActivityRecorder(const TVentrixActivityRecorder &) = delete;
    TVentrixActivityRecorder &operator=(const TVentrixActivityRecorder &) = delete;

    // Starts recording to the service; without an address it stays off and
    // every post is dropped. proxy, when given, is read at every flush.
    void Activate(const TActivityService &service, const TProxyConfig *proxy = nullptr);
    bool Activated() const { return bool(PostActivity); }

    void Post(const QString &screen, const QString &name, const QString &value, bool flush);
    void Post(const QString &screen, const QString &name, const char *value, bool flush);
    void Post(const QString &screen, const QString &name, qint64 value, bool flush);
    void Post(const QString &screen, const QString &name, int value, bool flush);
    void Post(const QString &screen, const QString &name, double value, bool flush);
    void Post(const QString &screen, const QString &name, long double value, bool flush);
    void Post(const QString &screen, const QString &name, const QDate &value, bool flush);
    void Post(const QString &, const QString &, bool, bool) = delete;

    void FlushBuffer();

    // What is waiting for the next flush, and the calls made (for tests).
    QStringList Buffered() const;
    int CallCount() const;

    // A number as it is sent: rounded to a whole number, halves to even.
    static QString NumberText(long double value);

private:
    void StartIfNeeded();

    std::unique_ptr<TPostActivity> PostActivity;
    const TProxyConfig *proxy_ = nullptr;
    QUrl address_;
    bool sortVariables_;
    bool started_ = false;
};
