/*
 * Keeps one copy running per user and settings location. acquire takes a lock file and listens on
 * a local socket under a name from NameFor; a later copy fails to lock and uses send or
 * activateRunning to pass a framed message to the first. onConnection reassembles frames per
 * connection and turns each into a signal. A frame is an 8-byte little-endian header holding the
 * kind and the payload size, followed by the UTF-16 text and a zero terminator.
 */
#include "shell/singleinstance.h"

#include "base/tempfolder.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// Payloads above 64 KiB are treated as foreign and the peer is dropped.
constexpr quint32 kMaxMessage = 64 * 1024;

QByteArray frame(quint32 kind, const QString &text)
{
    // Two bytes per UTF-16 unit. "LRN 1" gives 10 bytes, plus 2 for the terminator makes a 12-byte
    // payload and a 20-byte frame.
    QByteArray payload(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    payload.append(2, '\0');  // zero-terminated wide string
    QByteArray out(8, '\0');
    qToLittleEndian<quint32>(kind, out.data());
    qToLittleEndian<quint32>(static_cast<quint32>(payload.size()), out.data() + 4);
    return out + payload;
}
}  // namespace

QString TSingleInstance::PrivateFolder()
{
#ifdef Q_OS_UNIX
    // A folder only this user can enter: another user can neither take our
    // lock or socket name first nor connect to the socket.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it is absolute and private to this user; otherwise the
    // private temporary folder is used, which may come back empty.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && FolderIsPrivate(runtime))
        return QDir::cleanPath(runtime);
    return PrivateTempFolder();
#else
    return QDir::tempPath();
#endif
}

QString TSingleInstance::NameFor(const QString &name)
{
    // Separate settings locations (tests, other profiles) run separately.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The first 12 hex digits of the settings location's SHA-1 keep names apart for different
    // settings locations.
    const QByteArray hash = QCryptographicHash::hash(config.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString base = name + QLatin1Char('-') + QString::number(getuid()) + QLatin1Char('-') + QString::fromLatin1(hash);
#ifdef Q_OS_UNIX
    // A full path: the socket is made in the private folder, not in /tmp.
    const QString folder = PrivateFolder();
    // An empty folder yields an empty name, which acquire and send treat as "no single-instance
    // channel".
    return folder.isEmpty() ? QString() : QDir(folder).filePath(base);
#else
    return base;
#endif
}

TSingleInstance::TSingleInstance(const QString &name, QObject *parent)
    : QObject(parent), serverName_(NameFor(name))
{
    // UserAccessOption restricts the socket to the current user.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &TSingleInstance::onConnection);
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::lockPath() const
{
#ifdef Q_OS_UNIX
    // On Unix the name is already a full path, so the lock sits beside the socket.
    return serverName_.isEmpty() ? QString() : serverName_ + QStringLiteral(".lock");
#else
    return QDir(QDir::tempPath()).filePath(serverName_ + QStringLiteral(".lock"));
#endif
}

bool TSingleInstance::acquire()
{
    // Without a private folder there is no safe place for the lock: this copy
    // runs on its own, unreachable by later ones.
    if (serverName_.isEmpty())
        return true;
    lock_ = std::make_unique<QLockFile>(lockPath());
    // A stale time of 0 means the lock is never judged stale by age alone.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(100)) {
        // A lock left by a copy that crashed is taken over.
        if (lock_->error() == QLockFile::LockFailedError && lock_->removeStaleLockFile() && lock_->tryLock(100)) {
        } else {
            // Dropping the lock object leaves this copy without a lock, and false tells the caller
            // another copy runs.
            lock_.reset();
            return false;
        }
    }
    // Removes any socket left behind under the name so that listen can bind it.
    QLocalServer::removeServer(serverName_);
    server_.listen(serverName_);
    return true;
}

bool TSingleInstance::send(const QString &serverName, quint32 kind, const QString &text, int timeoutMs)
{
    if (serverName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(frame(kind, text));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // Waits only if the disconnect is still in progress.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool TSingleInstance::activateRunning(int timeoutMs) const
{
    return send(serverName_, Activate, QString(), timeoutMs);
}

void TSingleInstance::onConnection()
{
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        // Each connection deletes itself once the peer disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Each connection gets its own buffer, shared with its lambda, so frames split across
        // reads are joined.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // One read can carry several frames, so the loop continues until fewer than 8 bytes
            // remain.
            while (buffer->size() >= 8) {
                const quint32 kind = qFromLittleEndian<quint32>(buffer->constData());
                const quint32 size = qFromLittleEndian<quint32>(buffer->constData() + 4);
                // An odd size cannot be UTF-16 text.
                if (size > kMaxMessage || size % 2 != 0) {
                    // Not one of ours: drop the peer.
                    socket->abort();
                    buffer->clear();
                    return;
                }
                // Waits for the rest of a partial frame; the header stays in the buffer for the
                // next read.
                if (static_cast<quint32>(buffer->size()) < 8 + size)
                    return;
                QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer->constData() + 8), size / 2);
                const int zero = text.indexOf(QChar(0));
                // Cuts the text at its terminator or at any earlier zero character.
                if (zero >= 0)
                    text.truncate(zero);
                // The frame is consumed even when its kind is unknown, so unknown kinds are
                // ignored silently.
                buffer->remove(0, 8 + size);
                if (kind == Activate)
                    emit activateRequested();
                else if (kind == CopyData)
                    emit copyDataReceived(text);
                else if (kind == OpenTable)
                    emit openTableRequested(text);
            }
        });
    }
}
