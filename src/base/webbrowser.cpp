/*
 * Decides whether xdg-open would find a browser to hand an address to. It first requires xdg-open
 * on the PATH. It then accepts, in this order, any $BROWSER command found on the PATH, a default
 * https handler reported by xdg-mime, or any browser from a fixed list of names. Every check only
 * looks for programs or runs a short query; nothing is opened.
 */
#include "base/webbrowser.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace {

// True when QStandardPaths finds the program as an executable on the PATH; a bare name such as
// "firefox" is looked up, not run.
bool onPath(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The desktop's default handler of https addresses (a .desktop file name).
bool hasDefaultHandler()
{
    if (!onPath(QStringLiteral("xdg-mime")))
        return false;
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/https")});
    // A query still running after two seconds counts as no handler; the process is killed and
    // given a second to end before it goes out of scope.
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    // The handler counts only when xdg-mime exits with 0 and prints something other than
    // whitespace.
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool WebBrowserAvailable()
{
    if (!onPath(QStringLiteral("xdg-open")))
        return false;
    // $BROWSER lists commands apart by colons; a "%s" stands for the address.
    for (const QString &entry : qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Only the first word of an entry is looked up, so "firefox %s" checks "firefox".
        const QString command = entry.trimmed().section(QLatin1Char(' '), 0, 0);
        if (!command.isEmpty() && onPath(command))
            return true;
    }
    if (hasDefaultHandler())
        return true;
    // What xdg-open tries outside a desktop session.
    static const char *const known[] = {"x-www-browser", "www-browser", "firefox", "firefox-esr", "chromium",
                                        "chromium-browser", "google-chrome", "epiphany", "konqueror", "falkon",
                                        "links2", "elinks", "links", "lynx", "w3m"};
    for (const char *name : known)
        if (onPath(QString::fromLatin1(name)))
            return true;
    return false;
}
