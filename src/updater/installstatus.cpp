/*
 * Implements the channel installers report through. EncodeInstallerStatus builds one framed
 * report, and TakeInstallerStatuses peels complete frames off the front of a byte buffer.
 * TInstallerStatusServer listens on a per-process local socket in the private temporary folder. It
 * keeps each accepted socket's unfinished bytes in a "pending" property between reads and emits
 * statusReceived for every report it parses. drain lets a caller pick up connections and data that
 * arrived before the event loop ran. CloseRunningProgram scans /proc for this user's processes
 * whose executable lies in a given folder and sends them SIGTERM.
 */
#include "updater/installstatus.h"

#include "base/tempfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

QByteArray EncodeInstallerStatus(const QString &digitAndText)
{
    // Text past 255 bytes is cut so its length fits the single length byte: a 300-character report
    // goes out as 255 characters with length byte 255.
    QByteArray text = digitAndText.toLatin1().left(255);
    QByteArray data;
    data.append(char(text.size()));
    data.append(text);
    // The 8-byte header holds the identifier, then the data size, which counts the length byte
    // too: "1Done" gives size 6 and 14 bytes in all.
    QByteArray out(8, '\0');
    qToLittleEndian<quint32>(kInstallerStatusId, out.data());
    qToLittleEndian<quint32>(quint32(data.size()), out.data() + 4);
    return out + data;
}

QList<TInstallerStatus> TakeInstallerStatuses(QByteArray &buffer)
{
    QList<TInstallerStatus> found;
    while (buffer.size() >= 8) {
        const quint32 id = qFromLittleEndian<quint32>(buffer.constData());
        const quint32 size = qFromLittleEndian<quint32>(buffer.constData() + 4);
        // A report made by the encoder has at most 256 data bytes. A larger size means the stream
        // is out of step, so everything buffered is discarded rather than waited on.
        if (size > 65536) {  // not a report: drop what we have
            buffer.clear();
            break;
        }
        // An incomplete frame stays in the buffer, untouched, until a later read completes it.
        if (quint32(buffer.size()) < 8 + size)
            break;
        const QByteArray data = buffer.mid(8, size);
        // The frame is removed before it is checked, so a foreign or empty frame is skipped
        // without stalling the frames behind it.
        buffer.remove(0, 8 + size);
        if (id != kInstallerStatusId || data.isEmpty())
            continue;
        // The length byte is believed only up to the bytes present: a length byte of 200 with 10
        // characters of text reads those 10.
        const int length = qMin(int(quint8(data[0])), int(data.size()) - 1);
        const QString text = QString::fromLatin1(data.mid(1, length));
        if (text.isEmpty())
            continue;
        // The first character is the status digit and the rest is the text; a one-character report
        // gives an empty text.
        found.append({text[0], text.mid(1)});
    }
    return found;
}

TInstallerStatusServer::TInstallerStatusServer(QObject *parent)
    : QObject(parent), server_(new QLocalServer(this))
{
    // Only processes of the same user may connect.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TInstallerStatusServer::accept);
}

QString TInstallerStatusServer::serverName()
{
    // Per process: installers learn the name from their environment, and a
    // second updater (or a test run beside a real one) must not take it over.
    // In the private folder, no other user can take the name first.
    const QString name = QStringLiteral("KVOUpdate-status-%1").arg(getpid());
    const QString folder = PrivateTempFolder();
    // Answers empty when no private temporary folder is available.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

bool TInstallerStatusServer::listen()
{
    // A name still taken belongs to a crashed process that had our id.
    QLocalServer::removeServer(serverName());
    // serverName is built from the process id, so calling it again gives the same name that was
    // just cleared.
    return server_->listen(serverName());
}

QString TInstallerStatusServer::fullServerName() const
{
    return server_->fullServerName();
}

void TInstallerStatusServer::accept()
{
    // One newConnection signal may stand for several queued connections, so all of them are taken.
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        sockets_.append(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Reading before removal keeps bytes that arrived together with the disconnect.
            // deleteLater is used because this runs inside the socket's own signal.
            read(socket);
            sockets_.removeOne(socket);
            socket->deleteLater();
        });
        read(socket);
    }
}

void TInstallerStatusServer::read(QLocalSocket *socket)
{
    // Leftover bytes of a partial frame from the previous read are put in front of the new data.
    QByteArray buffer = socket->property("pending").toByteArray() + socket->readAll();
    const QList<TInstallerStatus> statuses = TakeInstallerStatuses(buffer);
    socket->setProperty("pending", buffer);
    for (const TInstallerStatus &status : statuses)
        emit statusReceived(status);
}

void TInstallerStatusServer::drain()
{
    bool timedOut = false;
    // A zero timeout checks for connections the event loop has not signalled yet, without
    // blocking.
    while (server_->waitForNewConnection(0, &timedOut) && !timedOut)
        accept();
    accept();
    // Works on a copy of the list, so the loop is unaffected if the list changes while reports are
    // emitted.
    for (QLocalSocket *socket : QList<QLocalSocket *>(sockets_)) {
        // A zero-timeout wait pulls in data already sent but not yet read.
        socket->waitForReadyRead(0);
        read(socket);
    }
}

int CloseRunningProgram(const QString &program, const QString &folder)
{
    // Only copies running from the product's own folder are asked to close:
    // without a folder we cannot tell them from another installation (or a
    // copy the user runs elsewhere), so nothing is signalled.
    if (folder.trimmed().isEmpty())
        return 0;
    const QString inside = QDir::cleanPath(QDir(folder).absolutePath());
    // The root is refused, since every executable lies beneath it.
    if (inside == QLatin1String("/"))
        return 0;
    QString wanted = program;
    // The ".exe" suffix is dropped on both sides, so "Foo.exe" matches a running "foo".
    if (wanted.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        wanted.chop(4);
    int asked = 0;
    const uid_t me = getuid();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : pids) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Only numeric /proc entries are processes; this process itself is never signalled.
        if (!ok || pid == getpid())
            continue;
        struct stat st;
        const QByteArray dir = QByteArray("/proc/") + entry.toLatin1();
        // The owner of /proc/<pid> is the process's user, so only the current user's processes are
        // considered.
        if (stat(dir.constData(), &st) != 0 || st.st_uid != me)
            continue;
        // The target is empty when the link cannot be read, and such a process then fails the
        // prefix test.
        const QString exe = QFile::symLinkTarget(QString::fromLatin1(dir) + QLatin1String("/exe"));
        // The trailing slash keeps a folder "/opt/app" from matching "/opt/app2/...".
        if (!exe.startsWith(inside + QLatin1Char('/')))
            continue;
        QString name = QFileInfo(exe).fileName();
        if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
            name.chop(4);
        // Only signals that were actually delivered are counted.
        if (!name.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0 && kill(pid_t(pid), SIGTERM) == 0)
            ++asked;
    }
    return asked;
}
