/*
 * Collects name=value activity entries from the screens and sends them in batches to a SOAP
 * service on a worker thread. TVentrixActivityRecorder is the front: Activate makes a single
 * TPostActivity for a valid address, and Post and FlushBuffer add entries, refresh the proxy and
 * start the thread at its first flush. TPostActivity guards its buffer, screen name, proxy, flags
 * and call count with one mutex. run takes the whole buffer, sends it outside the lock, then
 * sleeps until a flush or an end request; the destructor asks it to end and aborts a call that
 * runs too long.
 */
#include "online/activityrecorder.h"

#include "online/proxysettings.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {
// A host name that is not an address makes a null QHostAddress and so is not loopback.
bool IsLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QNetworkProxy ProxyFor(const TProxyConfig *config, const QUrl &address)
{
    // No configuration, proxy switched off, or a loopback host: connect directly.
    if (!config || !config->settings().UseProxy || IsLoopbackHost(address.host()))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const TProxySettings &s = config->settings();
    // The port is bounded before the quint16 cast, so 70000 becomes 65535 rather than wrapping.
    return QNetworkProxy(QNetworkProxy::HttpProxy, s.ProxyAddr, quint16(qBound(0, s.ProxyPort, 65535)), s.ProxyUser,
                         s.ProxyPassword);
}
}  // namespace

TPostActivity::TPostActivity(const TActivityService &service, bool sortVariables)
    : service_(service), SortVariables(sortVariables)
{
}

TPostActivity::~TPostActivity() = default;

void TPostActivity::Post(const QString &screenName, const QString &name, const QString &value, bool flush)
{
    // The prefix includes '=' and is matched without case, so a reposted name replaces its value
    // in place, while "Rate=" never matches "RateX=".
    const QString key = name + QLatin1Char('=');
    QMutexLocker locker(&lock_);
    auto it = std::find_if(Buffer.begin(), Buffer.end(),
                           [&](const QString &e) { return e.startsWith(key, Qt::CaseInsensitive); });
    if (it != Buffer.end())
        *it = key + value;
    else
        Buffer.append(key + value);
    // The last screen name posted is sent with the whole batch.
    ScreenName = screenName;
    // Without a flush the entry waits in the buffer for a later one.
    if (flush) {
        signaled_ = true;
        SuspendEvent.wakeAll();
    }
}

bool TPostActivity::Flush()
{
    QMutexLocker locker(&lock_);
    // An empty buffer answers false, and the recorder then does not start the thread.
    if (Buffer.isEmpty())
        return false;
    signaled_ = true;
    SuspendEvent.wakeAll();
    return true;
}

void TPostActivity::SetProxy(const QNetworkProxy &proxy)
{
    QMutexLocker locker(&lock_);
    proxy_ = proxy;
}

void TPostActivity::RequestEnd()
{
    QMutexLocker locker(&lock_);
    // run still sends what is buffered before it stops, since it leaves only when ending with an
    // empty buffer.
    ending_ = true;
    signaled_ = true;
    SuspendEvent.wakeAll();
}

void TPostActivity::AbortCall()
{
    QMutexLocker locker(&lock_);
    ending_ = true;
    aborted_ = true;
    // The buffer is dropped and aborted_ stops Send before it posts; the loop's quit is queued
    // into the worker thread that runs it.
    Buffer.clear();
    SuspendEvent.wakeAll();
    if (callLoop_)
        QMetaObject::invokeMethod(callLoop_, &QEventLoop::quit, Qt::QueuedConnection);
}

QStringList TPostActivity::BufferCopy() const
{
    QMutexLocker locker(&lock_);
    return Buffer;
}

int TPostActivity::CallCount() const
{
    QMutexLocker locker(&lock_);
    return calls_;
}

void TPostActivity::run()
{
    for (;;) {
        // Each pass builds a fresh record stamped with the current time.
        TVentrixActivity activity;
        activity.VentrixCode = QString::fromLatin1(activity::ProgramId);
        activity.UsageDateTime = QDateTime::currentDateTime();
        QNetworkProxy proxy;
        {
            QMutexLocker locker(&lock_);
            if (SortVariables)
                Buffer.sort(Qt::CaseInsensitive);
            activity.Parameters = Buffer;
            Buffer.clear();
            activity.ScreenName = ScreenName;
            // signaled_ is cleared in the same lock that takes the buffer, so a flush posted after
            // this point ends the next wait.
            signaled_ = false;
            proxy = proxy_;
        }
        // The lock is free during the call: the screens keep posting into the
        // emptied buffer, sent at the next flush.
        if (!activity.Parameters.isEmpty())
            Send(activity, proxy);
        QMutexLocker locker(&lock_);
        while (!signaled_ && !ending_)
            SuspendEvent.wait(&lock_);
        // Ending with entries left, the loop runs once more to send them.
        if (ending_ && Buffer.isEmpty())
            break;
    }
}

void TPostActivity::Send(const TVentrixActivity &activity, const QNetworkProxy &proxy)
{
    const QString action = SaveActivityAction(service_.nameSpace);
    // Made per call on the worker thread, so the reply and its signals belong to that thread.
    QNetworkAccessManager manager;
    manager.setProxy(proxy);
    // A record never follows a redirect: it could lead off the checked host.
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(service_.address);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1\"").arg(action));
    request.setTransferTimeout(service_.timeoutMs);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QEventLoop loop;
    {
        QMutexLocker locker(&lock_);
        // Aborted before posting: nothing is sent and no call is counted.
        if (aborted_)
            return;
        ++calls_;
        // Published so that AbortCall can quit the loop.
        callLoop_ = &loop;
    }
    QNetworkReply *reply =
        manager.post(request, SaveActivityEnvelope(activity, service_.nameSpace, service_.authorizationId));
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer time-out counts silence only; this bounds the whole call.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(service_.timeoutMs);
    // A reply already finished needs no loop; otherwise the loop ends at the reply's finish, at
    // the bound, or at AbortCall.
    if (!reply->isFinished())
        loop.exec();
    {
        QMutexLocker locker(&lock_);
        callLoop_ = nullptr;
    }
    // Whatever the service answered, the records of this call are done with.
    reply->abort();
    delete reply;
}

TVentrixActivityRecorder::TVentrixActivityRecorder(bool sortVariables) : sortVariables_(sortVariables) {}

TVentrixActivityRecorder::~TVentrixActivityRecorder()
{
    if (!started_)
        return;
    // Up to 50 rounds of 100 ms, about five seconds, for the thread to send what is left and exit.
    for (int i = 0; i < 50 && !PostActivity->isFinished(); ++i) {
        PostActivity->RequestEnd();
        PostActivity->wait(100);
    }
    if (!PostActivity->isFinished()) {
        // A call still under way is cut short rather than holding up the exit.
        PostActivity->AbortCall();
        if (!PostActivity->wait(2000))
            (void)PostActivity.release();  // never free a running thread
    }
}

void TVentrixActivityRecorder::Activate(const TActivityService &service, const TProxyConfig *proxy)
{
    // A second Activate is ignored; with an empty or invalid address the recorder stays inactive
    // and every Post does nothing.
    if (PostActivity || service.address.isEmpty() || !service.address.isValid())
        return;
    proxy_ = proxy;
    address_ = service.address;
    PostActivity = std::make_unique<TPostActivity>(service, sortVariables_);
    PostActivity->SetProxy(ProxyFor(proxy_, service.address));
}

void TVentrixActivityRecorder::StartIfNeeded()
{
    if (started_)
        return;
    // Set before start, so the destructor waits only for a thread that was started.
    started_ = true;
    PostActivity->start(QThread::LowestPriority);
}

void TVentrixActivityRecorder::Post(const QString &screen, const QString &name, const QString &value, bool flush)
{
    if (!PostActivity)
        return;
    // The proxy is rebuilt from the configuration only when an entry flushes.
    if (flush)
        PostActivity->SetProxy(ProxyFor(proxy_, address_));
    PostActivity->Post(screen, name, value, flush);
    // Until the first flush, entries only build up in the buffer.
    if (flush)
        StartIfNeeded();
}

void TVentrixActivityRecorder::Post(const QString &screen, const QString &name, const char *value, bool flush)
{
    Post(screen, name, QString::fromUtf8(value), flush);
}

void TVentrixActivityRecorder::Post(const QString &screen, const QString &name, qint64 value, bool flush)
{
    Post(screen, name, QString::number(value), flush);
}

void TVentrixActivityRecorder::Post(const QString &screen, const QString &name, int value, bool flush)
{
    Post(screen, name, QString::number(value), flush);
}

void TVentrixActivityRecorder::Post(const QString &screen, const QString &name, double value, bool flush)
{
    Post(screen, name, NumberText(value), flush);
}

void TVentrixActivityRecorder::Post(const QString &screen, const QString &name, long double value, bool flush)
{
    Post(screen, name, NumberText(value), flush);
}

void TVentrixActivityRecorder::Post(const QString &screen, const QString &name, const QDate &value, bool flush)
{
    // Month, day, then year.
    Post(screen, name, value.toString(QStringLiteral("MM/dd/yyyy")), flush);
}

void TVentrixActivityRecorder::FlushBuffer()
{
    if (!PostActivity)
        return;
    PostActivity->SetProxy(ProxyFor(proxy_, address_));
    if (PostActivity->Flush())
        StartIfNeeded();
}

QStringList TVentrixActivityRecorder::Buffered() const
{
    return PostActivity ? PostActivity->BufferCopy() : QStringList();
}

int TVentrixActivityRecorder::CallCount() const
{
    return PostActivity ? PostActivity->CallCount() : 0;
}

QString TVentrixActivityRecorder::NumberText(long double value)
{
    // NaN and infinities give empty text.
    if (!std::isfinite(value))
        return QString();
    // nearbyint follows the current rounding mode: to nearest, halves to even.
    const long double whole = std::nearbyint(value);
    // Values that round to zero, such as −0.4, give "0" and never "-0".
    if (whole == 0)
        return QStringLiteral("0");
    // 9.0e18 stays below the largest qint64, about 9.22e18; beyond that, snprintf writes the whole
    // number with no decimals.
    if (std::fabs(whole) < 9.0e18L)
        return QString::number(static_cast<qint64>(whole));
    char text[64];
    std::snprintf(text, sizeof text, "%.0Lf", whole);
    return QString::fromLatin1(text);
}
