#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

// Only one copy of the program runs per user (and settings location): the
// first holds a lock and listens on a local socket; a later copy asks it to
// come forward and ends. The same socket carries the tab-selecting command.
class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    // Message kinds on the socket. OpenTable carries a table file's full
    // path (a table file opened from the desktop while a copy runs).
    enum : quint32 { Activate = 1, OpenTable = 2, CopyData = 0x4A };

    // name: the application title followed by "Mutex1".
    explicit TSingleInstance(const QString &name, QObject *parent = nullptr);
    ~TSingleInstance() override;

    // True when this is the first copy; it then listens for the others.
    bool acquire();
    // From a later copy: asks the running one to come forward.
    bool activateRunning(int timeoutMs = 3000) const;

    QString serverName() const { return serverName_; }
    QString lockPath() const;

    // Sends one message to a running copy.
    static bool send(const QString &serverName, quint32 kind, const QString &text, int timeoutMs = 3000);
    // The per-user, per-settings-location name for a title: on Unix a path
    // in PrivateFolder(), empty when there is none.
    static QString NameFor(const QString &name);
    // Where the lock and the socket live: $XDG_RUNTIME_DIR when it is the
    // user's own and closed to others (0700), else the user's private
    // temporary folder; empty when neither can be had.
    static QString PrivateFolder();

signals:
    void activateRequested();
    void copyDataReceived(const QString &text);
    void openTableRequested(const QString &path);

private:
    void onConnection();

    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};
