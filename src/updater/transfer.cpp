/*
 * Runs one HTTP GET under address rules and time-outs, either streaming to a device or keeping the
 * bytes. start() checks the URL, issues the request and arms the connect timer. The first headers
 * or data switch to the read timer, and each chunk restarts it. A timer, cancel(), a refused
 * redirect or a short write records its reason in pending_ and aborts the reply; onFinished then
 * reports that reason, or else maps the reply's own error. fetch wraps all this in a local event
 * loop so it can be called as one blocking step.
 */
#include "updater/transfer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>

bool UrlAllowed(const QUrl &url, bool allowInsecureHttp)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (allowInsecureHttp)
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

bool RedirectAllowed(const QUrl &from, const QUrl &to, bool allowInsecureHttp)
{
    if (!UrlAllowed(to, allowInsecureHttp))
        return false;
    // Never from an encrypted hop to a plain one.
    return !(from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
             && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0);
}

TTransfer::TTransfer(QNetworkAccessManager &manager, const TUpdaterOptions &options, QObject *parent)
    : QObject(parent), manager_(manager), options_(options)
{
    connectTimer_.setSingleShot(true);
    readTimer_.setSingleShot(true);
    // pending_ is set before the abort so onFinished reports the time-out instead of the abort's
    // generic error.
    connect(&connectTimer_, &QTimer::timeout, this, [this] {
        pending_ = Result::ConnectTimeout;
        if (reply_)
            reply_->abort();
    });
    connect(&readTimer_, &QTimer::timeout, this, [this] {
        pending_ = Result::ReadTimeout;
        if (reply_)
            reply_->abort();
    });
}

TTransfer::~TTransfer()
{
    if (reply_) {
        // The reply is disconnected first so that the finished signal its abort raises does not
        // reach onFinished on an object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void TTransfer::start(const QUrl &url, QIODevice *sink)
{
    sink_ = sink;
    received_ = 0;
    data_.clear();
    result_ = Result::None;
    pending_ = Result::None;
    if (!UrlAllowed(url, options_.allowInsecureHttp)) {
        // The failure is queued so finished arrives after start() returns. Inside fetch, a direct
        // emit would quit the loop before exec() runs, and exec() would then never return.
        QMetaObject::invokeMethod(this, [this] { finish(Result::Failed); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    // Every hop of a redirect must pass the same address rule as the first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The cache is bypassed, so a stale manifest or installer is never served.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    reply_ = manager_.get(request);
    hop_ = url;
    connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl &target) {
        if (!reply_)
            return;
        // A relative Location is resolved against the current hop, not the first URL.
        const QUrl next = hop_.resolved(target);
        if (!RedirectAllowed(hop_, next, options_.allowInsecureHttp)) {
            pending_ = Result::Failed;
            reply_->abort();
            return;
        }
        hop_ = next;
        emit reply_->redirectAllowed();
    });
    // Headers have arrived, so the connection stage is over and only read gaps are timed from here
    // on.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        connectTimer_.stop();
        readTimer_.start(options_.readTimeoutMs);
    });
    connect(reply_, &QNetworkReply::readyRead, this, &TTransfer::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &TTransfer::onFinished);
    connectTimer_.start(options_.connectTimeoutMs);
}

void TTransfer::cancel()
{
    if (!reply_)
        return;
    pending_ = Result::Cancelled;
    reply_->abort();
}

void TTransfer::onReadyRead()
{
    if (!reply_)
        return;
    connectTimer_.stop();
    readTimer_.start(options_.readTimeoutMs);
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The bytes of an error page stay unread in the reply, and received_ does not count them.
    if (status >= 300)
        return;  // an error page is not the file
    const QByteArray chunk = reply_->readAll();
    received_ += chunk.size();
    if (sink_) {
        // A short write to the sink aborts the whole transfer as Failed.
        if (sink_->write(chunk) != chunk.size()) {
            pending_ = Result::Failed;
            reply_->abort();
            return;
        }
    } else {
        data_ += chunk;
    }
    emit progress(received_);
}

void TTransfer::onFinished()
{
    connectTimer_.stop();
    readTimer_.stop();
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    Result result = pending_;
    if (result == Result::None) {
        if (reply->error() == QNetworkReply::NoError) {
            // Any bytes still buffered are drained. That drain can itself set pending_ to Failed
            // on a short write, hence the second check.
            onReadyRead();
            result = pending_ == Result::None ? Result::Ok : pending_;
        } else if (reply->error() == QNetworkReply::ContentNotFoundError
                   || reply->error() == QNetworkReply::ContentGoneError) {
            result = Result::NotFound;
        } else {
            result = Result::Failed;
        }
    }
    // reply_ is cleared before finish, so active() is false and a finished handler may start a new
    // transfer. deleteLater is used because this runs inside the reply's own signal.
    reply_.clear();
    reply->deleteLater();
    finish(result);
}

void TTransfer::finish(Result result)
{
    result_ = result;
    emit finished(result);
}

TTransfer::Result TTransfer::fetch(QNetworkAccessManager &manager, const TUpdaterOptions &options, const QUrl &url,
                                   QByteArray &data)
{
    // The transfer lives on the stack and the loop quits on its finished signal. The connection is
    // made before start(), which is why start() must never emit synchronously.
    TTransfer transfer(manager, options);
    QEventLoop loop;
    connect(&transfer, &TTransfer::finished, &loop, &QEventLoop::quit);
    transfer.start(url);
    loop.exec();
    data = transfer.data();
    return transfer.result();
}
