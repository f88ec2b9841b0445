#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

// A desktop whose mailto handler is the test's own: a .desktop file in a
// private XDG data folder whose program writes the URL it was given to a
// file. Sets the process's XDG variables (and a display, which xdg-email
// needs to pick a handler) for the rest of the test.
class TTestMailHandler
{
public:
    TTestMailHandler()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty() || !dir_.isValid())
            return;
        record_ = dir_.filePath(QStringLiteral("handed.txt"));
        const QString handler = dir_.filePath(QStringLiteral("mailer.sh"));
        write(handler, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record_.toLocal8Bit() + "'\n");
        QFile::setPermissions(handler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(dir_.filePath(QStringLiteral("data/applications/testmail.desktop")),
              "[Desktop Entry]\nType=Application\nName=Test Mail\nExec=" + handler.toLocal8Bit()
                  + " %u\nMimeType=x-scheme-handler/mailto;\n");
        write(dir_.filePath(QStringLiteral("config/mimeapps.list")),
              "[Default Applications]\nx-scheme-handler/mailto=testmail.desktop\n");
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"})
            qunsetenv(name);
        qputenv("DISPLAY", ":99");
        qputenv("BROWSER", "false");
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", dir_.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
        ready_ = true;
    }

    // False when xdg-email is not installed.
    bool ready() const { return ready_; }
    QString path(const QString &name) const { return dir_.filePath(name); }
    // What the mail program was handed last (a mailto URL), empty if nothing.
    QByteArray handed() const
    {
        QFile f(record_);
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }
    void forget() const { QFile::remove(record_); }

    static void write(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }

private:
    QTemporaryDir dir_;
    QString record_;
    bool ready_ = false;
};
