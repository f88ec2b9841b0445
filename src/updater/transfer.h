#pragma once

#include "updater/products.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// Manifests and installers travel over HTTPS with certificate checks; plain
// HTTP only to this machine (loopback) or when the settings allow it.
bool UrlAllowed(const QUrl &url, bool allowInsecureHttp);
// A redirect from one address to the next: the next passes UrlAllowed and
// an HTTPS address never leads to a plain one.
bool RedirectAllowed(const QUrl &from, const QUrl &to, bool allowInsecureHttp);

// One GET with the updater's connection and read time-outs.
class TTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Result { None, Ok, ConnectTimeout, ReadTimeout, Cancelled, NotFound, Failed };

    TTransfer(QNetworkAccessManager &manager, const TUpdaterOptions &options, QObject *parent = nullptr);
    ~TTransfer() override;

    // Data go to sink as they arrive, or are kept (data()) without one.
    void start(const QUrl &url, QIODevice *sink = nullptr);
    void cancel();
    bool active() const { return !reply_.isNull(); }
    qint64 received() const { return received_; }
    QByteArray data() const { return data_; }
    Result result() const { return result_; }

    // Runs a GET to the end while the event loop keeps turning.
    static Result fetch(QNetworkAccessManager &manager, const TUpdaterOptions &options, const QUrl &url,
                        QByteArray &data);

signals:
    void progress(qint64 received);
    void finished(TTransfer::Result result);

private:
    void onReadyRead();
    void onFinished();
    void finish(Result result);

    QNetworkAccessManager &manager_;
    TUpdaterOptions options_;
    QPointer<QNetworkReply> reply_;
    QIODevice *sink_ = nullptr;
    QTimer connectTimer_;
    QTimer readTimer_;
    Result result_ = Result::None;
    Result pending_ = Result::None;   // why we aborted the reply ourselves
    qint64 received_ = 0;
    QByteArray data_;
    QUrl hop_;  // the address the reply is at now
};
