/*
 * Runs a loopback HTTP server that gathers each connection's bytes until a full request has
 * arrived, records the parsed request, then answers according to mode. In Answer mode it serves
 * pages by path for other methods and a fixed empty SOAP envelope for any POST; Fail sends a 500
 * to every request; Hang records the request but never replies. Tests set mode and pages before
 * the client calls, read requests afterwards, and point the client at base().
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP/1.1 server on 127.0.0.1 for the online tests: records every
// request and answers with a page by path, a 500, or never.
class TLocalHttp : public QObject
{
public:
    enum class Mode { Answer, Fail, Hang };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };

    TLocalHttp()
    {
        // No port is given, so the system picks a free one; base() reads it back.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    pending_.remove(s);
                    s->deleteLater();
                });
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

    Mode mode = Mode::Answer;
    QHash<QByteArray, QByteArray> pages;  // path -> HTML
    QList<Request> requests;

    // A port on this machine that nobody listens on.
    static quint16 ClosedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

private:
    void read(QTcpSocket *s)
    {
        // One socket's bytes build up here across readyRead calls until the headers and the
        // declared body have all arrived.
        QByteArray &buf = pending_[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request r;
        // Lines are split on LF only; the trimming below removes the CR that each line still ends
        // with.
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Without a Content-Length header the body counts as empty.
        const int length = r.headers.value("content-length").toInt();
        // For example, headers ending at offset 100 with Content-Length 20 need 124 bytes (100 + 4
        // + 20) before the request is taken.
        if (buf.size() < end + 4 + length)
            return;
        r.body = buf.mid(end + 4, length);
        buf.remove(0, end + 4 + length);
        requests.append(r);
        if (mode == Mode::Hang)
            return;
        QByteArray status = "200 OK";
        QByteArray type = "text/html; charset=utf-8";
        QByteArray body;
        if (mode == Mode::Fail) {
            status = "500 Internal Server Error";
        } else if (r.method == "POST") {
            type = "application/soap+xml; charset=utf-8";
            body = "<?xml version=\"1.0\"?><Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Body/></Envelope>";
        } else if (pages.contains(r.path)) {
            body = pages.value(r.path);
        } else {
            status = "404 Not Found";
        }
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    // Before the server: its sockets report their end while it goes.
    QHash<QTcpSocket *, QByteArray> pending_;
    QTcpServer server_;
};
