#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// An installer's report: a status digit and the text to show.
struct TInstallerStatus
{
    QChar digit;
    QString text;
};

// Wire form of one report, as an installer sends it: identifier (uint32,
// little-endian, 123), byte count (uint32, little-endian), then the data: a
// length byte and that many Latin-1 characters, the first being the digit.
inline constexpr quint32 kInstallerStatusId = 123;
QByteArray EncodeInstallerStatus(const QString &digitAndText);
// Takes complete reports off the front of buffer; other identifiers and
// malformed data are dropped.
QList<TInstallerStatus> TakeInstallerStatuses(QByteArray &buffer);

// The local socket installers report to, one per updater process. Its full name is handed
// to each installer in the KVOUPDATE_STATUS_SOCKET environment variable.
class TInstallerStatusServer : public QObject
{
    Q_OBJECT
public:
    explicit TInstallerStatusServer(QObject *parent = nullptr);
    bool listen();
    QString fullServerName() const;
    // Reads what installers already sent but the event loop has not seen yet
    // (an installer may report and exit at once).
    void drain();

    static QString serverName();

signals:
    void statusReceived(const TInstallerStatus &status);

private:
    void accept();
    void read(QLocalSocket *socket);

    QLocalServer *server_;
    QList<QLocalSocket *> sockets_;
};

// Asks every running copy of program started from the product's folder (a
// process of this user whose executable lies inside folder and whose name
// matches, ignoring case, with or without ".exe") to end. Another
// installation or a build of the same program is left alone; with no folder
// known nothing is asked. Answers how many were asked.
int CloseRunningProgram(const QString &program, const QString &folder);
